#include "dbc_test_util.h"

#include "test_output.h"

#include <QFile>

namespace dbctest {

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

StreamingClass_DBC_Signal* makeSignal(quint32 id, const QString& name, int startBit, int bitLength, double factor,
                                      quint8 muxType)
{
    auto* s = new StreamingClass_DBC_Signal();
    s->msgId = id;
    s->name = name;
    s->startBit = qint16(startBit);
    s->bitLength = qint16(bitLength);
    s->factor = factor;
    s->muxType = muxType;
    s->dlc = 8;
    return s;
}

} // namespace dbctest
