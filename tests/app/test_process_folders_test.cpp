// Every test process runs with a home of its own (tests/common/user_folders.h): what the program keeps in
// the user's settings and standard folders lands there, never with the user who runs the tests.
#include "user_folders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(TestProcessFolders, SettingsAndStandardPathsStayInTheProcessHome)
{
    const QString home = vkdtest::isolatedHome();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_EQ(QDir::homePath(), home);

    const QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TALVO"),
                               QStringLiteral("VKD"));
    QStringList paths{remembered.fileName()};
    for (QStandardPaths::StandardLocation where :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation,
          QStandardPaths::GenericDataLocation, QStandardPaths::CacheLocation})
        paths << QStandardPaths::writableLocation(where);
    const QString realConfig = vkdtest::originalHome() + QStringLiteral("/.config/");
    for (const QString& path : paths) {
        EXPECT_TRUE(path.startsWith(home + QLatin1Char('/'))) << path.toStdString();
        if (!vkdtest::originalHome().isEmpty()) {
            EXPECT_FALSE(path.startsWith(realConfig)) << path.toStdString();
        }
    }
}
