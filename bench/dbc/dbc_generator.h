#pragma once
// A DBC file of the size a full vehicle network gives: 1,500 messages (every tenth one extended, every
// twentieth multiplexed), 12,000 signals, a comment on every signal and value tables, about 1 MB.
#include <QByteArray>

namespace dbcbench {

QByteArray generateDbc(int messages = 1500, int signalsPerMessage = 8);

} // namespace dbcbench
