// Stand-in of the external converter rld2xxx.exe: "rld2xxx.exe <BLF|ASC|ASC_ZIP> <input> <output> ABS <key>".
// It attaches to the status block named by <key>, publishes its version and rising counters while it reads the
// input, prints notes on standard output (errors on standard error), writes an output file that says it is a
// stand-in's, then the result and the end. It converts nothing.
//
// VKD_RLD2XXX_MODE chooses what it does:
//   ok         (default) result 3
//   errors     error lines on standard error, result 4
//   version2   publishes layout version 2, then waits to be stopped
//   no-finish  does everything but the result and the end, and exits
//   hang       publishes version 3 and the input size, then waits to be stopped
// Waiting ends by itself after two minutes, so that a stand-in nobody stops does not stay behind.
#include "converter_status_block.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSharedMemory>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {
constexpr int kWaitLimitMs = 120000;

class Block {
public:
    explicit Block(QSharedMemory& m) : memory(m) {}
    template <class F>
    void update(F change)
    {
        memory.lock();
        change(memory.data());
        memory.unlock();
    }

private:
    QSharedMemory& memory;
};

void out(FILE* stream, const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

[[noreturn]] void waitToBeStopped()
{
    QThread::msleep(kWaitLimitMs);
    std::exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5) {
        out(stderr, "usage: rld2xxx.exe <BLF|ASC|ASC_ZIP> <input> <output> ABS <shared memory key>");
        return 2;
    }
    const QByteArray mode = qgetenv("VKD_RLD2XXX_MODE").isEmpty() ? QByteArray("ok") : qgetenv("VKD_RLD2XXX_MODE");

    QSharedMemory memory(args[4]);
    if (!memory.attach(QSharedMemory::ReadWrite) || memory.size() < ConverterStatusBlock::kSize) {
        out(stderr, "rld2xxx stand-in: cannot attach to the status block " + args[4].toLocal8Bit());
        return 1;
    }
    Block block(memory);
    const quint32 version = mode == "version2" ? 2 : ConverterStatusBlock::kCompatibleVersion;
    block.update([&](void* b) { ConverterStatusBlock::writeU32(b, ConverterStatusBlock::VersionAt, version); });
    out(stdout,
        "rld2xxx stand-in: " + args[0].toLocal8Bit() + ' ' + args[1].toLocal8Bit() + " -> " + args[2].toLocal8Bit());
    if (mode == "version2")
        waitToBeStopped();

    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        out(stderr, "rld2xxx stand-in: cannot open " + args[1].toLocal8Bit());
        block.update([](void* b) {
            ConverterStatusBlock::writeU8(b, ConverterStatusBlock::ResultCodeAt, 4);
            ConverterStatusBlock::writeU8(b, ConverterStatusBlock::FinishedAt, 1);
        });
        return 1;
    }
    const quint64 size = quint64(input.size());
    block.update([&](void* b) { ConverterStatusBlock::writeU64(b, ConverterStatusBlock::FileSizeAt, size); });
    if (mode == "hang")
        waitToBeStopped();

    quint64 read = 0;
    quint64 chunks = 0;
    QByteArray buffer;
    while (!input.atEnd()) {
        buffer = input.read(64 * 1024);
        if (buffer.isEmpty())
            break;
        read += quint64(buffer.size());
        ++chunks;
        block.update([&](void* b) {
            ConverterStatusBlock::writeU64(b, ConverterStatusBlock::BytesReadAt, read);
            ConverterStatusBlock::writeU64(b, ConverterStatusBlock::RldInPipelineAt, chunks);
            ConverterStatusBlock::writeU64(b, ConverterStatusBlock::ConvertedElementsAt, chunks);
            ConverterStatusBlock::writeU64(b, ConverterStatusBlock::WrittenElementsAt, chunks);
        });
    }

    QSaveFile output(args[2]);
    bool written = output.open(QIODevice::WriteOnly);
    if (written) {
        QByteArray text = "Written by the rld2xxx stand-in, not by the external converter: this is no "
                          + args[0].toLatin1() + " file.\n";
        for (int i = 0; i < args.size(); ++i)
            text += "argument " + QByteArray::number(i + 1) + ": " + args[i].toUtf8() + '\n';
        written = output.write(text) == text.size() && output.commit();
    }
    if (!written)
        out(stderr, "rld2xxx stand-in: cannot write " + args[2].toLocal8Bit());
    if (mode == "errors") {
        out(stderr, "rld2xxx stand-in: error: <b>not</b> converted");
        out(stderr, "rld2xxx stand-in: error: the external converter is not part of this system");
    }
    out(stdout, "rld2xxx stand-in: " + QByteArray::number(read) + " bytes read");
    if (mode == "no-finish")
        return 0;
    const quint8 result = (mode == "errors" || !written) ? 4 : 3;
    block.update([&](void* b) {
        ConverterStatusBlock::writeU8(b, ConverterStatusBlock::ResultCodeAt, result);
        ConverterStatusBlock::writeU8(b, ConverterStatusBlock::FinishedAt, 1);
    });
    return 0;
}
