#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The file and folder choosers of the program, as one small interface so that tests can answer them.
// The default is Qt's static QFileDialog functions. GUI thread only.
class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter) = 0;
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    // Shows directories only.
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

// The provider in use; never null.
FileDialogProvider& fileDialogs();
// Installs `provider` (not owned); nullptr restores Qt's dialogs.
void setFileDialogProvider(FileDialogProvider* provider);

// The suffix of the first pattern of `filter` ("config (*.vkc)" gives "vkc"); empty when it names none ("*").
QString filterSuffix(const QString& filter);
// The save chooser of the provider in use. As the platform's own dialog does, a chosen name without a suffix
// gets the filter's; when that names a file that exists, the user is asked whether to replace it (No gives
// the empty text, as a cancel). Every save chooser of the program goes through here.
QString getSaveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// Choosers that open in the directory used last for the same purpose `key`, kept in QSettings
// ("TALVO", "VKD"). The directory of a completed choice is stored under `key` (never under the
// fallback key, which only chooses where the dialog opens while `key` holds nothing).
QString getOpenFileNameWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent);
// `defaultDir`, when given, is where it opens while neither key holds a directory that is there.
QStringList getOpenFileNamesWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent,
                                    const QString& fallbackKey, const QString& defaultDir = QString());
QString getSaveFileNameWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent,
                               const QString& fallbackKey);
QString getExistingDirWithKey(const QString& key, const QString& caption, QWidget* parent, const QString& fallbackKey);
