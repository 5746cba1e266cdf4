// Float and double signals of a DBC file, read by the reader, decode to their IEEE values where the user sees
// them: the CAN page's live table and a converted MDF4 file.
#include "can_msg_class.h"
#include "dbc_file_parser.h"
#include "model_dbc_signals.h"
#include "streamingclass_cfg_can.h"
#include "test_output.h"
#include "worker_test_util.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

// One frame of each message of the fixture: two floats, a big-endian double, and a 32-bit integer that holds the
// bits of 1.0f (its value-type line does not fit, so it stays an integer).
constexpr float kTemperature = 21.5f;
constexpr float kPressure = 3.25f;
constexpr double kPosition = -12345.678;
constexpr quint32 kWideBits = 0x3F800000u;

QByteArray floatsPayload()
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(kTemperature, bytes.data());
    qToLittleEndian(kPressure, bytes.data() + 4);
    return bytes;
}

QByteArray doublesPayload()
{
    QByteArray bytes(8, '\0');
    qToBigEndian(kPosition, bytes.data());
    return bytes;
}

QByteArray mixedPayload()
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(kWideBits, bytes.data() + 2);
    return bytes;
}

// Expected physical values: factor 0.5 and offset 10 apply to the float's value, not to its bits.
const std::map<QString, double> kExpected = {
    {QStringLiteral("Temperature"), double(kTemperature)},
    {QStringLiteral("Pressure"), double(kPressure) * 0.5 + 10.0},
    {QStringLiteral("Position"), kPosition},
    {QStringLiteral("Wide"), double(kWideBits)},
};

// The fixture's records, each copied with the given flags; the list owns the copies.
void copySignals(const DBC_File_Parser& parser, quint8 flags, QList<StreamingClass_DBC_Signal*>& list)
{
    for (const StreamingClass_DBC_Signal* s : parser.dbc_signals) {
        auto* copy = new StreamingClass_DBC_Signal(*s);
        copy->flags = flags;
        list << copy;
    }
}

void loadFixture(DBC_File_Parser& parser)
{
    ASSERT_TRUE(parser.load_dbc_file(vkdtest::fixturePath(QStringLiteral("dbc/float_signals.dbc"))))
        << qPrintable(parser.last_error);
    ASSERT_EQ(parser.warnings.size(), 3);
}

std::unique_ptr<CAN_Msg_Class> frame(quint32 id, bool extended, const QByteArray& data)
{
    auto f = std::make_unique<CAN_Msg_Class>();
    f->id = id;
    f->extended_id = extended ? 1 : 0;
    f->length = quint8(data.size());
    std::memcpy(f->data, data.constData(), size_t(data.size()));
    return f;
}

TEST(DbcFloatSignals, ShowTheirValuesInTheLiveTable)
{
    DBC_File_Parser parser;
    loadFixture(parser);
    StreamingClass_Cfg_CAN channel;
    copySignals(parser, StreamingClass_DBC_Signal::kFlagLive, channel.dbc_signals);
    Model_DBC_Signals model(nullptr, &channel.dbc_signals, Model_DBC_Signals::kModeLive);

    const auto floats = frame(1024, false, floatsPayload());
    const auto doubles = frame(0x400, true, doublesPayload());
    const auto mixed = frame(1025, false, mixedPayload());
    const QList<StreamingClass_DBC_Signal*> decoded =
        channel.extract_dbc_live_values({floats.get(), doubles.get(), mixed.get()});
    EXPECT_EQ(decoded.size(), 6);
    model.update_live_values(decoded);

    int nameColumn = -1;
    int valueColumn = -1;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.field_of_column(c) == Model_DBC_Signals::FieldName)
            nameColumn = c;
        if (model.field_of_column(c) == Model_DBC_Signals::FieldValue)
            valueColumn = c;
    }
    ASSERT_GE(nameColumn, 0);
    ASSERT_GE(valueColumn, 0);
    std::map<QString, double> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown[model.data(model.index(r, nameColumn)).toString()] = model.data(model.index(r, valueColumn)).toDouble();
    for (const auto& [name, value] : kExpected)
        EXPECT_EQ(shown[name], value) << name.toStdString();
}

TEST(DbcFloatSignals, ConvertToTheirValuesInAnMdf4File)
{
    DBC_File_Parser parser;
    loadFixture(parser);
    TerminalStruct cfg(QStringLiteral("floats"));
    copySignals(parser, StreamingClass_DBC_Signal::kFlagRecord, cfg.cfg_can[0].dbc_signals);
    convtest::LogBuilder log(cfg);
    QByteArray start;
    convtest::putLe(start, 1700000000000000ull, 8);
    log.add(convtest::timedEntry(239, 0, 0, start));
    log.add(convtest::canEntry(0, 1000, 1024, floatsPayload()));
    log.add(convtest::canEntry(0, 1100, 0x400 | StdLogEntry::kExtendedIdFlag, doublesPayload()));
    log.add(convtest::canEntry(0, 1200, 1025, mixedPayload()));

    const convtest::WorkerRun run =
        convtest::runWorker(log.write(QStringLiteral("floats.rld")), QStringLiteral("floats"));
    ASSERT_TRUE(run.completed()) << run.all().toStdString();
    const convtest::Converted file = convtest::readConverted(run.output);
    for (const auto& [name, value] : kExpected) {
        const int dg = file.group(name);
        ASSERT_GE(dg, 0) << name.toStdString();
        EXPECT_EQ(file.numbers(dg, name), std::vector<double>({value})) << name.toStdString();
    }
}

} // namespace
