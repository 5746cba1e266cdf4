/*
 * Opens a local folder through a replaceable function kept in a static variable, and falls back to
 * the desktop's own handler while none is set.
 */
#include "logging_page_seams.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString&)>& folderOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}
} // namespace

bool openLocalFolder(const QString& path)
{
    if (folderOpener())
        return folderOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setFolderOpener(std::function<bool(const QString& path)> opener)
{
    folderOpener() = std::move(opener);
}
