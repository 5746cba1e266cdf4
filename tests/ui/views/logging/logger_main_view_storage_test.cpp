// The storage group of the logging control page against the simulated logger, whose file service serves a
// folder of this test: free storage, file list, delete, "Select all files less than" and the download start.
// Addresses 6 to 29 of the block.
#include "logger_main_view.h"

#include "logging_test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using logtest::Env;

namespace {

// Couples the real page with one simulated logger and keeps what the page emits. It holds a
// reference to the Env and hands raw pointers from it to the page, so the Env must be declared
// first in a test and outlive this object.
class StoragePage {
public:
    explicit StoragePage(Env& env)
        : env(env),
          page(nullptr, env.facade.get(), env.settings.get(), &env.controller, QStringLiteral("Logger_Main_View"))
    {
        // Registration comes before the tests call env.connect(), so the page is already known to
        // the controller when the application state changes.
        page.registerAtController();
        page.show();
        // The page is sender and context object at once, so the connection ends with the page. The
        // lambda stores each emission in order.
        QObject::connect(&page, &Logger_Main_View::signal_start_dialog_tcp_file_transfer, &page,
                         [this](QStringList n, QList<qint64> s, QString f, ConversionGlobal::OutputFormatFlags x) {
                             // The flags are turned into an int so that a test can compare them
                             // with a plain number.
                             downloads.append({n, s, f, int(x)});
                         });
    }
    // Looks a child up by type and object name. A miss is reported with the name and null is
    // returned. The check is EXPECT because the fatal ASSERT macros cannot be used in a function
    // that returns a value.
    template <typename T>
    T* w(const char* name)
    {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTableWidget* table() { return w<QTableWidget>("tableWidget_log_files"); }
    // Reads one column from top to bottom, in the order shown. Every row must have an item in that
    // column.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            out << table()->item(r, c)->text();
        return out;
    }
    // A row counts as selected if its first cell is. The names come in table order, whatever the
    // order of selection was.
    QStringList selectedNames()
    {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->item(r, 0)->isSelected())
                out << table()->item(r, 0)->text();
        return out;
    }
    // Replaces the selection: the old one is cleared once, then Select adds row after row. The
    // Rows flag widens each index to its whole row, as a click of a user would.
    void selectRows(const QList<int>& rows)
    {
        table()->clearSelection();
        for (int r : rows)
            table()->selectionModel()->select(table()->model()->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Filters the recorded prompts by kind, so the delete questions do not count as warnings.
    QStringList warnings() const
    {
        QStringList out;
        for (const PromptRequest& r : env.prompts.seen)
            if (r.kind == PromptRequest::Warning)
                out << r.text;
        return out;
    }

    // One emission of the download signal. Names and sizes run in parallel: sizes[i] belongs to
    // names[i].
    struct Download {
        QStringList names;
        QList<qint64> sizes;
        QString folder;
        int formats;
    };
    Env& env;
    Logger_Main_View page;
    QList<Download> downloads;
};

// Two digits with a leading zero make name order equal number order: name(3) is log_03.rld and
// sorts before log_20.rld, which log_3.rld would not.
QString name(int i)
{
    return QStringLiteral("log_%1.rld").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

// The sizes lie at the change of unit: one byte below 1 MiB, exactly 1 MiB, and 5 MiB plus 7
// bytes. The comma in one name checks that a name is not cut where the size is split off.
TEST(LoggerMainViewStorage, ListsTheLoggersFilesWithTheirSizes)
{
    const QString dir = logtest::makeFiles(QStringLiteral("files"), {{QStringLiteral("a.rld"), 1048575},
                                                                     {QStringLiteral("b,c.rld"), 1048576},
                                                                     {QStringLiteral("d.rld"), 5 * 1048576 + 7}});
    Env env(6, {}, dir);
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    p.w<QPushButton>("pushButton_refresh_storage")->click();
    EXPECT_TRUE(p.warnings().isEmpty()) << p.warnings().join(QLatin1Char('|')).toStdString();
    // The logger lists in name order; the table shows the reply reversed.
    EXPECT_EQ(p.column(0), (QStringList{QStringLiteral("d.rld"), QStringLiteral("b,c.rld"), QStringLiteral("a.rld")}));
    // Sizes are cut, not rounded: 1048575 / 1024 is 1023.999, shown as 1023.9 KiB, where rounding
    // would give 1024.0.
    EXPECT_EQ(p.column(1),
              (QStringList{QStringLiteral("5.0 MiB"), QStringLiteral("1.0 MiB"), QStringLiteral("1023.9 KiB")}));
    EXPECT_EQ(p.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Size"));
    // The size cell also carries the exact byte count, 5242887 here, of which the text "5.0 MiB"
    // has lost the 7 bytes.
    EXPECT_EQ(p.table()->item(0, 1)->data(Qt::UserRole).toLongLong(), 5 * 1048576 + 7);
    // The number is left open because this test does not set the free space; just the start of the
    // unit is checked.
    EXPECT_TRUE(p.w<QLabel>("label_free_disc_space")->text().contains(QLatin1String(" [")));
    // Selecting by size needs a filled list, while download and delete also need a selection.
    EXPECT_TRUE(p.w<QPushButton>("pushButton_select_all_files_less_than_mb")->isEnabled());
    EXPECT_FALSE(p.w<QPushButton>("pushButton_download_selected_logfile")->isEnabled());
    p.selectRows({1});
    EXPECT_TRUE(p.w<QPushButton>("pushButton_download_selected_logfile")->isEnabled());
    EXPECT_TRUE(p.w<QPushButton>("pushButton_delete_selected_logfile")->isEnabled());
}

// Each case replaces the reply to one command and leaves the other as the simulator gives it, so
// the effect of a bad storage answer and of a bad list can be told apart.
TEST(LoggerMainViewStorage, RepliesThatAreNoListOrNoStorage)
{
    struct Case {
        const char* command;
        QByteArray reply;     // empty: silence
        const char* warning;  // null: none
        const char* freeText; // null: label unchanged (empty), "*": any storage text
        // How many list requests the logger received. Zero means the failed storage query ended
        // the refresh before the list was asked.
        int listsAsked;
        // Expected in table order, the reverse of the reply: x.rld, y.rld is shown as y.rld,
        // x.rld.
        QStringList names;
    };
    // A storage reply whose number cannot be read ("lots") still counts as an answer: the label
    // shows "---", there is no warning and the list is asked. A silent, failed or wrongly named
    // reply stops the refresh. 1073741825 bytes, one more than 1 GiB, are shown as 1 [GiB].
    const QList<Case> cases = {
        {"sys_get_logfiles", QByteArray(), "No CMD-Response. (sys_get_logfiles)", "*", 1, {}},
        {"sys_get_logfiles",
         "ERROR=-1105",
         "The logger did not find the file (ERROR_CODE_FILE_NOT_FOUND).",
         "*",
         1,
         {}},
        {"sys_get_logfiles", "files=a,1\r\n", "Unknown CMD-Response.\r\n Response: files=a,1\r\n.", "*", 1, {}},
        {"sys_get_logfiles", "logfiles=\r\n", nullptr, "*", 1, {}},
        {"sys_get_logfiles",
         "logfiles=x.rld,10\r\ny.rld,12345",
         nullptr,
         "*",
         1,
         {QStringLiteral("y.rld"), QStringLiteral("x.rld")}},
        {"sys_get_disc_space_info", QByteArray(), "No CMD-Response. (disc_space_info)", nullptr, 0, {}},
        {"sys_get_disc_space_info", "ERROR=-1000", "Subsystem not connected", nullptr, 0, {}},
        {"sys_get_disc_space_info", "space=1,2", "Unknown CMD-Response.\r\n Response: space=1,2.", nullptr, 0, {}},
        {"sys_get_disc_space_info",
         "disc_space_info=1073741824",
         "CMD-Response without arguments.\r\n Response: disc_space_info=1073741824.",
         nullptr,
         0,
         {}},
        {"sys_get_disc_space_info", "disc_space_info=lots,5", nullptr, "---", 1, {}},
        {"sys_get_disc_space_info", "disc_space_info=1073741825,5", nullptr, "1 [GiB]", 1, {}},
    };
    // The eleven cases use addresses 7 to 17, one each; the next test goes on with 18.
    int n = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.reply.toStdString());
        Env env(n++, [&](SimKnobs& k) { k.reply_overrides.insert(QString::fromLatin1(c.command), c.reply); });
        StoragePage p(env);
        // Silence is noticed by running out of time, so these cases get their own timeouts before
        // the first command goes out.
        if (c.reply.isEmpty())
            env.facade->set_timeouts(vkdtest::silentLoggerTimeouts());
        ASSERT_TRUE(env.connect());
        // Emptied after connecting, so that a text found later was written by this refresh and an
        // empty label means it was left alone.
        p.w<QLabel>("label_free_disc_space")->setText(QString());
        p.w<QPushButton>("pushButton_refresh_storage")->click();
        // The whole list is compared, so a second warning for the same failure would fail the case
        // too.
        EXPECT_EQ(p.warnings(), c.warning ? QStringList{QString::fromLatin1(c.warning)} : QStringList());
        // The null test must come first. The QByteArray makes this a comparison of the characters,
        // not of two pointers.
        if (c.freeText && QByteArray(c.freeText) == "*")
            EXPECT_FALSE(p.w<QLabel>("label_free_disc_space")->text().isEmpty());
        else if (c.freeText)
            EXPECT_EQ(p.w<QLabel>("label_free_disc_space")->text(), QString::fromLatin1(c.freeText));
        else
            EXPECT_TRUE(p.w<QLabel>("label_free_disc_space")->text().isEmpty());
        EXPECT_EQ(env.commands("sys_get_logfiles"), c.listsAsked);
        EXPECT_EQ(p.column(0), c.names);
        // Whatever the reply was, the refresh must leave the table usable.
        EXPECT_TRUE(p.table()->isEnabled());
        const bool any = !c.names.isEmpty();
        EXPECT_EQ(p.w<QPushButton>("pushButton_select_all_files_less_than_mb")->isEnabled(), any);
    }
}

// Here the simulator builds the replies itself from its knobs and the folder, instead of sending a
// fixed text as in the cases above.
TEST(LoggerMainViewStorage, TheSimulatedLoggersKnobsForTheListAndTheStorage)
{
    const QString dir =
        logtest::makeFiles(QStringLiteral("files"), {{QStringLiteral("a.rld"), 10}, {QStringLiteral("b.rld"), 12345}});
    Env env(
        18,
        [](SimKnobs& k) {
            k.logging.logfiles_without_line_end = true;
            k.logging.free_space = QByteArrayLiteral("unknown");
        },
        dir);
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    p.w<QPushButton>("pushButton_refresh_storage")->click();
    EXPECT_TRUE(p.warnings().isEmpty());
    EXPECT_EQ(p.w<QLabel>("label_free_disc_space")->text(), QStringLiteral("---"));
    // 12345 / 1024 is 12.05, cut to 12.0 KiB; a size below 1024 is shown in bytes without a
    // decimal.
    EXPECT_EQ(p.column(1), (QStringList{QStringLiteral("12.0 KiB"), QStringLiteral("10 B")}));
    // The last file keeps its whole size although its line end is missing.
    EXPECT_EQ(p.table()->item(0, 1)->data(Qt::UserRole).toLongLong(), 12345);
}

TEST(LoggerMainViewStorage, SizesNoFileCanHaveAreLeftOutWithAWarning)
{
    // 9223372036854775807 is the largest qint64 and -1 is a valid number as well, so both can be
    // converted and must be refused by their value. The good entries between them stay.
    Env env(22, [](SimKnobs& k) {
        k.reply_overrides.insert(QStringLiteral("sys_get_logfiles"),
                                 QByteArrayLiteral("logfiles=a.rld,10\r\nhuge.rld,9223372036854775807\r\n"
                                                   "b.rld,20\r\nminus.rld,-1\r\n"));
    });
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    p.w<QPushButton>("pushButton_refresh_storage")->click();
    EXPECT_EQ(p.column(0), (QStringList{QStringLiteral("b.rld"), QStringLiteral("a.rld")}));
    // One warning names all refused entries, in the order of the reply and not in the reversed
    // order of the table.
    EXPECT_EQ(p.warnings(), QStringList{QStringLiteral("Log files left out, their sizes are no file's:\r\n"
                                                       "huge.rld,9223372036854775807\r\nminus.rld,-1")});
}

TEST(LoggerMainViewStorage, DeleteAsksThenDeletesInOrderAndStopsAtTheFirstError)
{
    // 22 files, log_00 to log_21, allow a selection of 21 and of 20, the two sides of the limit
    // for listing names. The table is reversed, so row 0 is log_21.
    QList<QPair<QString, qint64>> files;
    for (int i = 0; i < 22; ++i)
        files.append({name(i), 100});
    const QString dir = logtest::makeFiles(QStringLiteral("files"), files);
    Env env(19, {}, dir);
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    // Fills the table directly, without the storage query that the refresh button makes first.
    p.page.request_logfile_infos();
    ASSERT_EQ(p.table()->rowCount(), 22);
    auto* del = p.w<QPushButton>("pushButton_delete_selected_logfile");

    // 21 files: the short question; No deletes nothing.
    QList<int> rows;
    for (int r = 0; r < 21; ++r)
        rows << r;
    p.selectRows(rows);
    // Forgets the commands so far, so that the counts below belong to the click.
    env.clearReceived();
    del->click();
    ASSERT_EQ(env.prompts.seen.size(), 1);
    EXPECT_EQ(env.prompts.seen.last().title, QStringLiteral("Delete File"));
    EXPECT_EQ(env.prompts.seen.last().text, QStringLiteral("Delete selected files? (21 files)"));
    EXPECT_EQ(env.prompts.seen.last().kind, PromptRequest::Question);
    EXPECT_EQ(env.commands("sys_delete_logfile"), 0);

    // 20 files: every name listed.
    rows.removeLast();
    p.selectRows(rows);
    del->click();
    QString expected = QStringLiteral("Delete file/s?\r\n");
    for (int r = 0; r < 20; ++r)
        expected += p.table()->item(r, 0)->text() + QStringLiteral("\r\n");
    EXPECT_EQ(env.prompts.seen.last().text, expected);
    EXPECT_EQ(env.commands("sys_delete_logfile"), 0);

    // Yes: the logger deletes, the list is asked again and the files are gone.
    p.selectRows({0, 1});
    // The clicks above had no answer prepared and deleted nothing; a Yes has to be set before each
    // click that shall delete.
    env.prompts.answers = {QMessageBox::Yes};
    env.clearReceived();
    del->click();
    // Rows are worked off from the top, so log_21 goes before log_20. Only the first two texts are
    // taken because the list request follows them.
    EXPECT_EQ(env.texts().mid(0, 2),
              (QList<QByteArray>{"sys_delete_logfile(log_21.rld)\r\n", "sys_delete_logfile(log_20.rld)\r\n"}));
    EXPECT_EQ(env.commands("sys_get_logfiles"), 1);
    EXPECT_EQ(p.table()->rowCount(), 20);
    EXPECT_EQ(p.table()->item(0, 0)->text(), name(19));

    // A file the logger no longer has: the first error ends the loop, the table stays as it was.
    QFile::remove(dir + QLatin1Char('/') + name(18));
    // The rows are now log_19, log_18 and log_17. The first is deleted, the second fails and the
    // third is never sent, hence two commands.
    p.selectRows({0, 1, 2});
    env.prompts.answers = {QMessageBox::Yes};
    env.clearReceived();
    del->click();
    EXPECT_EQ(env.commands("sys_delete_logfile"), 2);
    EXPECT_EQ(env.prompts.seen.last().kind, PromptRequest::Warning);
    EXPECT_EQ(env.prompts.seen.last().text,
              QStringLiteral("The logger did not find the file (ERROR_CODE_FILE_NOT_FOUND)."));
    // After an error the list is not asked again, so the table still has 20 rows although log_19
    // is gone from the logger.
    EXPECT_EQ(env.commands("sys_get_logfiles"), 0);
    EXPECT_EQ(p.table()->rowCount(), 20);
    EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + name(17)));
}

// The sizes stand on both sides of 1 MiB and 2 MiB, to show that the limit itself is excluded:
// 1048575 is below 1 MiB and 1048576 is not.
TEST(LoggerMainViewStorage, SelectAllFilesLessThanAskesTheListAndSelectsWholeRows)
{
    const QString dir = logtest::makeFiles(QStringLiteral("files"), {{QStringLiteral("a.rld"), 1048575},
                                                                     {QStringLiteral("b.rld"), 2097151},
                                                                     {QStringLiteral("c.rld"), 2097152},
                                                                     {QStringLiteral("d.rld"), 10},
                                                                     {QStringLiteral("e.rld"), 1048576}});
    Env env(20, {}, dir);
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    p.page.request_logfile_infos();
    env.clearReceived();
    auto* spin = p.w<QSpinBox>("spinBox_select_logs_less_than_mb");
    auto* button = p.w<QPushButton>("pushButton_select_all_files_less_than_mb");

    spin->setValue(1);
    button->click();
    // The button asks for the list once before it selects, so the selection applies to the files
    // the logger has now.
    EXPECT_EQ(env.commands("sys_get_logfiles"), 1);
    EXPECT_EQ(p.selectedNames(), (QStringList{QStringLiteral("d.rld"), QStringLiteral("a.rld")}));
    EXPECT_TRUE(p.table()->item(1, 1)->isSelected()); // the whole row

    // By the sizes in bytes, whatever the column shows: below 2 MiB.
    spin->setValue(2);
    button->click();
    // 2097151 bytes (b.rld) are selected and 2097152 (c.rld) are not. The names follow the
    // reversed table: e, d, b, a.
    EXPECT_EQ(p.selectedNames(), (QStringList{QStringLiteral("e.rld"), QStringLiteral("d.rld"), QStringLiteral("b.rld"),
                                              QStringLiteral("a.rld")}));
    EXPECT_TRUE(p.w<QPushButton>("pushButton_download_selected_logfile")->isEnabled());
}

TEST(LoggerMainViewStorage, DownloadEmitsNamesSizesFolderAndFormats)
{
    const QString dir = logtest::makeFiles(
        QStringLiteral("files"),
        {{QStringLiteral("a.rld"), 11}, {QStringLiteral("b.rld"), 3 * 1048576}, {QStringLiteral("c.rld"), 33}});
    Env env(21, {}, dir);
    // The export formats are stored as text and set before the page is built; the signal must
    // carry them as the number 5.
    env.settings->Set(QStringLiteral("download"), QStringLiteral("auto_export"), QStringLiteral("5"));
    StoragePage p(env);
    ASSERT_TRUE(env.connect());
    p.page.request_logfile_infos();

    // No event folder in the list: an empty folder text.
    p.selectRows({0, 2});
    p.w<QPushButton>("pushButton_download_selected_logfile")->click();
    ASSERT_EQ(p.downloads.size(), 1);
    // Rows 0 and 2 of the reversed table are c.rld and a.rld, so the sizes 33 and 11 must come in
    // that same order.
    EXPECT_EQ(p.downloads[0].names, (QStringList{QStringLiteral("c.rld"), QStringLiteral("a.rld")}));
    EXPECT_EQ(p.downloads[0].sizes, (QList<qint64>{33, 11}));
    EXPECT_EQ(p.downloads[0].folder, QString());
    EXPECT_EQ(p.downloads[0].formats, 5);

    // The first item added to an empty combo box becomes the current one, so no index has to be
    // set.
    p.w<QComboBox>("comboBox_event_folder_path")->addItem(QStringLiteral("/data/Event A"));
    p.selectRows({1});
    p.w<QPushButton>("pushButton_download_selected_logfile")->click();
    ASSERT_EQ(p.downloads.size(), 2);
    EXPECT_EQ(p.downloads[1].names, QStringList{QStringLiteral("b.rld")});
    EXPECT_EQ(p.downloads[1].sizes, QList<qint64>{3 * 1048576});
    EXPECT_EQ(p.downloads[1].folder, QStringLiteral("/data/Event A"));

    // A size that is no number stops everything.
    p.table()->item(1, 1)->setData(Qt::UserRole, QStringLiteral("many"));
    p.selectRows({0, 1});
    p.w<QPushButton>("pushButton_download_selected_logfile")->click();
    // Row 0 had a good size and came first, yet nothing is emitted: a download starts with all
    // selected files or not at all.
    EXPECT_EQ(p.downloads.size(), 2);
    EXPECT_EQ(p.warnings().last(), QStringLiteral("Invalid filesize: b.rld / 0 bytes"));
}
