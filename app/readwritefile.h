#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

// File helpers. The writers replace a file only once the whole new content is on disk, and create new
// files with the default permissions.
class ReadWriteFile : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void signal_error(QString text);

public slots:
    // Writes `text` as UTF-8; false for an empty path or any failed write.
    static bool write_textfile(const QString& path, const QString& text);
    // The whole file as text; empty when it cannot be read.
    static QString read_textfile(const QString& path);
    static QByteArray read_data_file(const QString& path);
    // Replaces the file with `data`; false for an empty path or any failed write.
    static bool write_data_file(const QString& path, const QByteArray& data);
    // Deletes the directory tree depth-first; stops at the first entry that cannot be deleted and reports
    // it through signal_error. A directory that does not exist counts as removed.
    bool remove_directory(const QString& dirPath);
};
