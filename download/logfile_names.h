#pragma once
#include <QString>

// Whether `name`, as the logger listed it, may name a log file to fetch: not empty, not "." or "..", and free
// of "/", "\" and control characters, so that it neither leaves the folder it is stored in nor splits the
// request line it is sent in.
bool isPlainLogFileName(const QString& name);
