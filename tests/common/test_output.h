#pragma once
#include <QString>

namespace vkdtest {

// The folder of the running test below the build tree's test-output/, created empty on first use.
// Files written there stay after the run for inspection.
QString outputDir();

// A path inside outputDir().
QString outputPath(const QString& fileName);

} // namespace vkdtest
