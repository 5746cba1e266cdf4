// A2L files of XCP slaves on Ethernet imported on the Ethernet page as a user does it: the slave's ODT limits kept
// in what reaches the logger, and what the page cannot take named with its lines.
#include "dialog_a2l_loadselector.h"
#include "dialogdaqassstratsel.h"
#include "ethernet_page_fixture.h"
#include "ethernet_test_support.h"
#include "fakes.h"
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"
#include "test_output.h"
#include "wait_until.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

using ethtest::EthPage;
using ethtest::shown;

namespace etha2lslave {

// One project, one module, the method "ident", `count` UBYTE measurements b0.. and the interface data given.
QByteArray a2lFile(int count, const QByteArray& interfaceData)
{
    QByteArray text = "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ECU \"\"\n"
                      "/begin COMPU_METHOD ident \"\" IDENTICAL \"%6.0\" \"\" /end COMPU_METHOD\n";
    for (int i = 0; i < count; ++i)
        text += "/begin MEASUREMENT b" + QByteArray::number(i) + " \"a signal\" UBYTE ident 1 0 0 255 ECU_ADDRESS 0x"
                + QByteArray::number(0x100 + i, 16) + " BYTE_ORDER MSB_LAST /end MEASUREMENT\n";
    return text + interfaceData + "/end MODULE\n/end PROJECT\n";
}

// XCP on UDP, static, with one event and the DAQ_LIST blocks given.
QByteArray udpSlave(const QByteArray& lists)
{
    return "/begin IF_DATA XCP\n"
           "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE "
           "/end PROTOCOL_LAYER\n"
           "/begin DAQ STATIC 2 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
           "IDENTIFICATION_FIELD_TYPE_ABSOLUTE "
           "GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
           "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
           + lists
           + "/end DAQ\n/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"192.168.1.2\" /end XCP_ON_UDP_IP\n/end IF_DATA\n";
}

int lineOf(const QByteArray& text, const QByteArray& what)
{
    const int at = text.indexOf(what);
    return at < 0 ? -1 : text.left(at).count('\n') + 1;
}

// "Load" with the file chosen, until the import has ended; whether it succeeded.
bool importA2l(EthPage& f, FakeFileDialogs& files, const QByteArray& text)
{
    const QString path = vkdtest::outputPath(QStringLiteral("slave.a2l"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    files.answers << path;
    QSignalSpy finished(&f.page->get_a2l_loader(), &LoadA2lAsync::loadFinished);
    f.ui().pushButton_load_a2l_file->click();
    EXPECT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
    return !finished.isEmpty() && finished.front().front().toBool();
}

// A static list's ODTs hold no more entries than its MAX_ODT_ENTRIES when the selection reaches the logger.
TEST(EthernetA2lSlave, OdtsHoldNoMoreEntriesThanTheListAllows)
{
    EthPage f(200, true);
    FakePrompter prompter;
    FakeFileDialogs files;
    ASSERT_TRUE(importA2l(f, files,
                          a2lFile(8, udpSlave("/begin DAQ_LIST 0 DAQ_LIST_TYPE DAQ MAX_ODT 10 MAX_ODT_ENTRIES 3 "
                                              "FIRST_PID 0 EVENT_FIXED 0 /end DAQ_LIST\n"))))
        << f.page->get_a2l_loader().error_text().toStdString();
    auto* selection = ethtest::selectionAfterStrategy(f.page.get());
    ASSERT_NE(selection, nullptr);
    FilterModel_A2L_Signals* table = selection->filter_model();
    ASSERT_EQ(table->rowCount(), 8);
    for (int r = 0; r < table->rowCount(); ++r)
        ASSERT_TRUE(
            table->setData(table->index(r, Model_A2L_Signals::kFirstDaqColumn), int(Qt::Checked), Qt::CheckStateRole));
    selection->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    const StreamingClass_A2L_CFG& cfg = sent.front()->get_a2l_module().get_a2l_cfg();
    ASSERT_EQ(cfg.daqs.size(), 1);
    QList<int> entries;
    for (const StreamingClass_A2L_ODT* odt : cfg.daqs[0]->odts)
        entries.append(odt->elements.size());
    EXPECT_EQ(entries, (QList<int>{3, 3, 2}));
}

// A file whose XCP offers only transports the program does not take is refused naming them with their lines; a
// DAQ_LIST numbered beyond the slave's MAX_DAQ is refused naming both lines.
TEST(EthernetA2lSlave, RefusalsNameWhatTheFileOffers)
{
    const QByteArray usb =
        a2lFile(1, "/begin IF_DATA XCP\n/begin XCP_ON_USB 0x0100 0x1234 0x5678 0 /end XCP_ON_USB\n"
                   "/begin XCP_ON_SxI 0x0100 115200 ASYNCH_FULL_DUPLEX_MODE PARITY_NONE ONE_STOP_BIT HEADER_LEN_BYTE "
                   "NO_CHECKSUM /end XCP_ON_SxI\n/end IF_DATA\n");
    const QByteArray beyond = a2lFile(1, udpSlave("/begin DAQ_LIST 3 DAQ_LIST_TYPE DAQ MAX_ODT 4 FIRST_PID 0 "
                                                  "EVENT_FIXED 0 /end DAQ_LIST\n"));
    const QList<QPair<QByteArray, QStringList>> cases = {
        {usb,
         {QStringLiteral("XCP_ON_USB (line %1)").arg(lineOf(usb, "/begin XCP_ON_USB")),
          QStringLiteral("XCP_ON_SxI (line %1)").arg(lineOf(usb, "/begin XCP_ON_SxI"))}},
        {beyond,
         {QStringLiteral("DAQ_LIST 3 (line %1)").arg(lineOf(beyond, "/begin DAQ_LIST")),
          QStringLiteral("DAQ (line %1)").arg(lineOf(beyond, "/begin DAQ ")), QStringLiteral("MAX_DAQ 2")}},
    };
    int n = 201;
    for (const auto& c : cases) {
        EthPage f(n++);
        FakePrompter prompter;
        FakeFileDialogs files;
        EXPECT_FALSE(importA2l(f, files, c.first));
        ASSERT_EQ(prompter.seen.size(), 1);
        EXPECT_EQ(prompter.seen[0].title, QStringLiteral("Error loading A2L-file"));
        for (const QString& named : c.second)
            EXPECT_TRUE(prompter.seen[0].text.contains(named))
                << named.toStdString() << ": " << prompter.seen[0].text.toStdString();
    }
}

} // namespace etha2lslave
