// The AIM module layouts of a CAN channel: the table model, the list dialog and the add dialog, on the real
// facade, offline and against the simulated logger.
#include "aim_test_support.h"
#include "dialogaimmoduleaddnew.h"
#include "dialogaimmodules.h"
#include "fakes.h"
#include "logger_can_view.h"
#include "model_aim_modules.h"
#include "terminalstruct.h"
#include "tooltips.h"
#include "ui_dialogaimmoduleaddnew.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

// A row that differs from its siblings only in id and name, so whole lists can be compared with
// ==. The other values are the ones the add dialog starts with; isMsbFirst keeps the default of
// AimMsgMeta.
AimMsgMeta row(qint32 id, const QString& name = QStringLiteral("Row"))
{
    AimMsgMeta m;
    m.MsgId = id;
    m.msgLength = 64;
    m.channelsInMsg = 2;
    m.samplesInMsg = 10;
    m.sampleSizeInBytes = 3;
    m.gapBetweenChannelsInBytes = 2;
    m.isSigned = true;
    m.name = name;
    m.unit = QStringLiteral("None");
    return m;
}

// Runs the pending deleteLater() calls of every object now. Qt holds them back until control
// returns to an event loop, which a test body does not do by itself, so without this a QPointer to
// a closed dialog would still be set.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A CAN page of one channel on the real facade, offline or connected to a simulated logger.
class ListFixture {
public:
    // `n` selects the address of the simulated logger and `channel` the CAN channel of the page.
    // The page is built before the connect, so it is there when the facade comes online.
    explicit ListFixture(int n, int channel, bool connect) : fl(aimtest::address(n), {}, connect)
    {
        fl.facade->set_timeouts(vkdtest::generousTimeouts());
        page = std::make_unique<Logger_CAN_View>(nullptr, fl.facade.get(), channel, &fl.controller,
                                                 QStringLiteral("Logger_CAN_View_%1").arg(channel));
        if (connect) {
            aimtest::quietLiveData(*fl.sim);
            EXPECT_TRUE(fl.connect());
            // Forgets what the connect itself sent, so that recordsSent() counts only what the
            // test causes.
            fl.sim->logger()->clear_received();
        }
    }
    // The order matters: disconnect while the page still exists, then delete the dialogs already
    // closed, then the page with any dialog still open as its child. The facade, to which the page
    // holds a raw pointer, goes last with `fl`.
    ~ListFixture()
    {
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        flushDeletes();
        page.reset();
    }
    // The stored record itself, not a copy: tests preset the module list through it and later read
    // back what a dialog wrote.
    StreamingClass_Cfg_CAN& record() const { return fl.facade->terminal_struct->cfg_can[size_t(page->get_can_nr())]; }
    // The list dialog as the CAN configuration dialog opens it.
    DialogAimModules* openList() const
    {
        // open_for() is not asked for a pointer, so the dialog is looked up among the page's
        // children. Qt appends new children at the end, so last() is the newest even if a closed
        // dialog still waits for its deletion.
        DialogAimModules::open_for(page.get());
        const QList<DialogAimModules*> open = page->findChildren<DialogAimModules*>();
        EXPECT_FALSE(open.isEmpty());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Adds a row through the add dialog with `id` typed in; true when the add dialog took it and closed.
    static bool addThroughDialog(DialogAimModules* list, const QString& id)
    {
        // The click returns with the add dialog open, because that dialog is window modal and does
        // not block in a loop of its own; the lines below can therefore fill it in.
        list->findChild<QPushButton*>(QStringLiteral("pushButton_module_add"))->click();
        auto* add = list->findChild<DialogAimModuleAddNew*>();
        EXPECT_NE(add, nullptr);
        if (!add)
            return false;
        add->findChild<QLineEdit*>(QStringLiteral("lineEditMsgId"))->setText(id);
        add->findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click();
        // Has to be read before flushDeletes(), which destroys a dialog that has closed. A refused
        // id leaves the dialog open; it is then rejected here, so that the next call finds its own
        // new dialog and not this one.
        const bool closed = !add->isVisible();
        if (!closed)
            add->reject();
        flushDeletes();
        return closed;
    }
    int recordsSent() const
    {
        // Counts the received messages whose type is 20 plus the channel number: for a page on
        // channel 5 that is type 25. Each comparison adds 0 or 1.
        int n = 0;
        for (const SimLogger::Received& r : fl.sim->received())
            n += r.type == 20 + page->get_can_nr();
        return n;
    }

    // Declared first, so it is built before the page and destroyed after it. The fake prompter
    // comes next and is therefore in place before the constructor body connects.
    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<Logger_CAN_View> page;
};

} // namespace

TEST(AimModuleModel, ShowsEachFieldInItsColumn)
{
    // Ids are given in decimal and shown in hexadecimal without leading zeros: 112 is 0x70 and 416
    // is 0x1A0.
    AimMsgMeta a = row(112, QStringLiteral("Front"));
    AimMsgMeta b = row(416, QStringLiteral("Rear"));
    b.isSigned = false;
    b.isMsbFirst = true;
    // The second row differs from the first in every column. In the first row the channel count
    // and the gap are both 2, so only the 16 and the 0 of the second would reveal that these two
    // columns were swapped.
    b.channelsInMsg = 16;
    b.samplesInMsg = 1;
    b.sampleSizeInBytes = 2;
    b.gapBetweenChannelsInBytes = 0;
    b.unit = QStringLiteral("µm/m");
    ModelAimModules model({a, b});
    ASSERT_EQ(model.columnCount(), 9);
    const QStringList expected[2] = {
        {"0x70", "2", "10", "3", "Signed", "LsbFirst", "Front", "None", "2"},
        {"0x1A0", "16", "1", "2", "Unsigned", "MsbFirst", "Rear", QStringLiteral("µm/m"), "0"},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(model.data(model.index(r, c)).toString(), expected[r].at(c)) << r << "," << c;
    const QStringList header = {"Message ID",  "Channel count", "Sample count", "Sample size (bytes)", "Is signed",
                                "Is MsgFirst", "Name",          "Unit",         "Chgap (bytes)"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), header.at(c));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid()); // no row numbers
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 6), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model.flags(model.index(0, 6)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.is_modified());
}

TEST(AimModuleModel, AddAndRemoveMarkTheListChanged)
{
    ModelAimModules model({row(1), row(2), row(3)});
    // The arguments are the count and then the first row, counted from 0. Only rows 0 to 2 exist,
    // so the request is refused as a whole: row 2 stays too, and the list does not count as
    // changed.
    model.remove_modules(2, 2); // rows 2 and 3 do not both exist
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.is_modified());
    // 0x1FFFFFFF is the largest 29-bit CAN identifier.
    model.add_module(0x1FFFFFFF, 8, 1, 1, 2, 0, 0, 1, QStringLiteral("New"), QStringLiteral("V"));
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.modules().last().MsgId, 0x1FFFFFFF); // at the end
    EXPECT_EQ(model.modules().last().msgLength, 8);      // kept, though no column shows it
    // One row from index 3, which is the row just added.
    model.remove_modules(1, 3);
    EXPECT_EQ(model.modules(), QList<AimMsgMeta>({row(1), row(2), row(3)}));
    EXPECT_TRUE(model.is_modified()); // an add undone by a removal still counts
}

// Looks at the form in a plain dialog first and then at the real add dialog, which shows what the
// dialog sets on top of the form: the ranges, the start values, the validator and the title.
TEST(AimAddDialog, FormAloneAndWithTheDialogsSettings)
{
    QDialog bare;
    Ui_DialogAimModuleAddNewUI form;
    form.setupUi(&bare);
    EXPECT_EQ(bare.objectName(), QStringLiteral("DialogAimModuleAddNewUI"));
    EXPECT_EQ(bare.size(), QSize(920, 310));
    EXPECT_TRUE(bare.windowTitle().isEmpty());
    // 0 and 99 are the value and maximum that a QSpinBox has when nobody sets them.
    for (QSpinBox* box : {form.sbMsgLen, form.sbChanCnt, form.sbSamplPerCh, form.sbSampleSizeB, form.sbGapSizeBytes}) {
        EXPECT_EQ(box->value(), 0);
        EXPECT_EQ(box->maximum(), 99);
    }
    EXPECT_TRUE(form.lineEditMsgId->text().isEmpty());
    EXPECT_EQ(form.lineEditMsgId->validator(), nullptr);
    EXPECT_FALSE(form.checkBoxSigned->isChecked());
    EXPECT_FALSE(form.checkBoxEndian->isChecked());
    EXPECT_EQ(form.groupBox_filters->title(), QStringLiteral("Configure new AIM Module - MDF4 Conversion Parameter"));
    EXPECT_EQ(form.label_6->text(), QStringLiteral("Unit: "));

    ListFixture f(1, 0, false);
    DialogAimModules* list = f.openList();
    list->findChild<QPushButton*>(QStringLiteral("pushButton_module_add"))->click();
    auto* add = list->findChild<DialogAimModuleAddNew*>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->windowTitle(), QStringLiteral("New AIM Module?"));
    EXPECT_EQ(add->windowModality(), Qt::WindowModal);
    // Only the gap may be 0; the length, the counts and the sample size start at 1.
    const struct {
        const char* name;
        int min, max, value;
    } spins[] = {{"sbMsgLen", 1, 64, 64},
                 {"sbChanCnt", 1, 64, 2},
                 {"sbSamplPerCh", 1, 64, 10},
                 {"sbSampleSizeB", 1, 64, 3},
                 {"sbGapSizeBytes", 0, 32, 2}};
    for (const auto& s : spins) {
        auto* box = add->findChild<QSpinBox*>(QString::fromLatin1(s.name));
        EXPECT_EQ(box->minimum(), s.min) << s.name;
        EXPECT_EQ(box->maximum(), s.max) << s.name;
        EXPECT_EQ(box->value(), s.value) << s.name;
    }
    EXPECT_EQ(add->findChild<QLineEdit*>(QStringLiteral("lineEditMsgId"))->text(), QStringLiteral("0x70"));
    EXPECT_EQ(add->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text(), QStringLiteral("AIM Module"));
    EXPECT_EQ(add->findChild<QLineEdit*>(QStringLiteral("lineEditUnit"))->text(), QStringLiteral("None"));
    EXPECT_TRUE(add->findChild<QCheckBox*>(QStringLiteral("checkBoxSigned"))->isChecked());
    EXPECT_FALSE(add->findChild<QCheckBox*>(QStringLiteral("checkBoxEndian"))->isChecked());

    // What the CAN ID field lets a user type.
    const QValidator* v = add->findChild<QLineEdit*>(QStringLiteral("lineEditMsgId"))->validator();
    ASSERT_NE(v, nullptr);
    // Intermediate means the text may still become valid, as "0x" does with one more digit. Nine
    // digits are Invalid, eight are not. FFFFFFFF passes here although it is beyond 29 bits; that
    // limit is applied only when Add is pressed, as the next test shows.
    const struct {
        const char* text;
        QValidator::State state;
    } typed[] = {{"70", QValidator::Acceptable},       {"0x70", QValidator::Acceptable},
                 {"0X1F", QValidator::Acceptable},     {"x7f", QValidator::Acceptable},
                 {"FFFFFFFF", QValidator::Acceptable}, {"0x", QValidator::Intermediate},
                 {"123456789", QValidator::Invalid},   {"0xG1", QValidator::Invalid}};
    for (const auto& t : typed) {
        // validate() takes the text and the cursor position by non-const reference, so both need
        // variables of their own.
        QString text = QString::fromLatin1(t.text);
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos), t.state) << t.text;
    }
    // Escape rejects the add dialog, which deletes itself; the list dialog stays.
    QPointer<DialogAimModuleAddNew> guard(add);
    QTest::keyClick(add, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(list->isVisible());
    list->reject();
}

// Every text the add dialog may be given for the CAN ID: taken as unsigned hexadecimal after any prefix,
// refused (with a warning, the dialog staying open and no row added) when empty, a bare prefix or beyond 29 bits.
TEST(AimAddDialog, ReadsTheCanIdOrRefusesIt)
{
    // setText() does not hold back text the validator dislikes, so the empty text and the bare
    // prefix do reach the Add button. 1FFFFFFF and 20000000 lie on either side of the 29-bit
    // limit.
    const struct {
        const char* text;
        bool taken;
        qint32 id;
    } cases[] = {{"0x70", true, 0x70}, {"0X70", true, 0x70},           {"70", true, 0x70},
                 {"x70", true, 0x70},  {"1FFFFFFF", true, 0x1FFFFFFF}, {"", false, 0},
                 {"0x", false, 0},     {"20000000", false, 0},         {"FFFFFFFF", false, 0}};
    ListFixture f(2, 0, false);
    DialogAimModules* list = f.openList();
    // One list dialog serves all cases, so the accepted rows pile up to five. Four of them have
    // the id 0x70: a duplicate id is not refused.
    int rows = 0;
    for (const auto& c : cases) {
        // The fake keeps every request, so an earlier warning would be counted again without this.
        f.prompts.seen.clear();
        EXPECT_EQ(ListFixture::addThroughDialog(list, QString::fromLatin1(c.text)), c.taken) << c.text;
        if (c.taken) {
            ++rows;
            ASSERT_EQ(list->model()->rowCount(), rows);
            EXPECT_EQ(list->model()->modules().last().MsgId, c.id) << c.text;
            EXPECT_TRUE(f.prompts.seen.isEmpty());
        } else {
            EXPECT_EQ(list->model()->rowCount(), rows) << c.text;
            ASSERT_EQ(f.prompts.seen.size(), 1) << c.text;
            EXPECT_EQ(f.prompts.seen.first().kind, PromptRequest::Warning);
        }
    }
    list->reject();
}

TEST(AimModuleList, OkSendsTheRecordOnlyAfterAChange)
{
    ListFixture f(3, 5, true);
    // Written straight into the record before the dialog opens, so the dialog starts with one row
    // and the list counts as unchanged.
    f.record().set_aim_modules({row(0x70)});
    DialogAimModules* list = f.openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("AIM Modules Configuration CAN-5"));
    EXPECT_EQ(list->windowModality(), Qt::WindowModal);
    QPointer<DialogAimModules> guard(list);
    list->findChild<QPushButton*>(QStringLiteral("pushButton_set_ok"))->click();
    flushDeletes();
    EXPECT_TRUE(guard.isNull()); // Ok closes, which rejects, which deletes
    EXPECT_EQ(f.recordsSent(), 0);

    // An add undone by a removal still replaces the list and sends the record once.
    QSignalSpy updated(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_can);
    // The first dialog is gone, so this one starts afresh from the record, again with the single
    // row 0x70.
    list = f.openList();
    ASSERT_TRUE(ListFixture::addThroughDialog(list, QStringLiteral("1A0")));
    auto* table = list->findChild<QTableView*>(QStringLiteral("tableView_modules"));
    // Row 0 is the preset 0x70 and row 1 the 0x1A0 just added, so removing row 1 restores the
    // original content.
    table->selectRow(1);
    list->findChild<QPushButton*>(QStringLiteral("pushButton_module_delete"))->click();
    EXPECT_EQ(list->model()->rowCount(), 1);
    list->findChild<QPushButton*>(QStringLiteral("pushButton_set_ok"))->click();
    EXPECT_EQ(f.recordsSent(), 1);
    // When connected, the update signal may come only after an exchange with the simulated logger,
    // so it is waited for. Its first argument is the channel number.
    EXPECT_TRUE(vkdtest::wait_until([&] { return updated.count() > 0; }));
    EXPECT_EQ(updated.first().first().toInt(), 5);
    EXPECT_EQ(*f.record().get_aim_modules(), QList<AimMsgMeta>({row(0x70)}));
}

TEST(AimModuleList, OfflineOkStoresTheListAndTellsThePages)
{
    ListFixture f(4, 11, false);
    QSignalSpy updated(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_can);
    DialogAimModules* list = f.openList();
    ASSERT_TRUE(ListFixture::addThroughDialog(list, QStringLiteral("x70")));
    // "Remove" without a selection does nothing.
    list->findChild<QPushButton*>(QStringLiteral("pushButton_module_delete"))->click();
    EXPECT_EQ(list->model()->rowCount(), 1);
    list->findChild<QPushButton*>(QStringLiteral("pushButton_set_ok"))->click();
    ASSERT_EQ(updated.count(), 1); // the facade's own receive path, at once
    EXPECT_EQ(updated.first().first().toInt(), 11);
    ASSERT_EQ(f.record().get_aim_modules()->size(), 1);
    // The add dialog was given only the id, so the name stored with it is the dialog's own start
    // value.
    EXPECT_EQ(f.record().get_aim_modules()->first().MsgId, 0x70);
    EXPECT_EQ(f.record().get_aim_modules()->first().name, QStringLiteral("AIM Module"));
}

TEST(AimModuleList, CancelAndEscapeLeaveTheRecord)
{
    ListFixture f(5, 2, false);
    f.record().set_aim_modules({row(1), row(2)});
    // Both ways start from the same two rows. The second round works only if the first one really
    // left the record alone.
    for (const char* way : {"cancel", "escape"}) {
        DialogAimModules* list = f.openList();
        QPointer<DialogAimModules> guard(list);
        list->findChild<QTableView*>(QStringLiteral("tableView_modules"))->selectRow(0);
        list->findChild<QPushButton*>(QStringLiteral("pushButton_module_delete"))->click();
        // The row is gone from the dialog's model while the record still holds both: the model
        // works on a copy until Ok.
        EXPECT_EQ(list->model()->modules(), QList<AimMsgMeta>({row(2)})) << way;
        // Wrapped in a QByteArray to compare the characters; == on two char pointers would compare
        // addresses.
        if (QByteArray(way) == "cancel")
            list->findChild<QPushButton*>(QStringLiteral("pushButton_cancel"))->click();
        else
            QTest::keyClick(list, Qt::Key_Escape);
        flushDeletes();
        EXPECT_TRUE(guard.isNull()) << way;
        EXPECT_EQ(*f.record().get_aim_modules(), QList<AimMsgMeta>({row(1), row(2)})) << way;
    }
}

// Headers wider than their column are cut; hovering one shows it whole.
TEST(AimModuleList, CutHeadersShowThemselvesAsToolTip)
{
    ListFixture f(6, 2, false);
    DialogAimModules* list = f.openList();
    auto* table = list->findChild<QTableView*>(QStringLiteral("tableView_modules"));
    // 30 pixels are too few for "Sample size (bytes)", so the header text is cut.
    table->setColumnWidth(ModelAimModules::ColSampleSize, 30);
    // Lets the header take up the new width before the tool tip is asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(vkdtest::toolTipOfHeader(table->horizontalHeader(), ModelAimModules::ColSampleSize),
              QStringLiteral("Sample size (bytes)"));
    list->findChild<QPushButton*>(QStringLiteral("pushButton_set_ok"))->click();
    flushDeletes();
}
