/*
 * Keeps a numbered list of folders in the settings and a combo box that shows them. Adding and
 * removing scan the slots from 0, change the settings, save them to the file they belong to, and
 * only then update the box. The slots are the lasting record, and a removal leaves a gap that a
 * later addition fills. Opening a folder goes through a replaceable handler, with the desktop's as
 * the fallback.
 */
#include "event_folders.h"

#include "filedialogs.h"
#include "inisettingsfile.h"
#include "prompter.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString& section()
{
    static const QString s = QStringLiteral("download");
    return s;
}

QString slotKey(int slot)
{
    return QStringLiteral("event_folder_%1").arg(slot);
}

const QString& lastFolderKey()
{
    static const QString k = QStringLiteral("last_event_folder");
    return k;
}

const QString& autoExportKey()
{
    static const QString k = QStringLiteral("auto_export");
    return k;
}

void save(const IniSettingsFile& settings)
{
    settings.Save(settings.filePath());
}

// Returned by reference so that setFolderOpener can replace the one opener the whole process
// shares; it starts empty.
std::function<bool(const QString&)>& folderOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

} // namespace

void eventfolders::fill(QComboBox* box, const IniSettingsFile& settings)
{
    box->clear();
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString folder = settings.Get(section(), slotKey(slot), QString());
        // Gaps are skipped, so a box index is not a slot number: with only slots 0 and 2 filled,
        // slot 2 is entry 1.
        if (!folder.isEmpty())
            box->addItem(folder);
    }
    const QString last = settings.Get(section(), lastFolderKey(), QString());
    for (int i = 0; i < box->count(); ++i) {
        // With no last folder stored, the text is empty and matches no entry, since empty folders
        // are never added.
        if (box->itemText(i).compare(last, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            break;
        }
    }
}

int eventfolders::freeSlot(const IniSettingsFile& settings)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        // A missing key and a stored empty text both count as free.
        if (settings.Get(section(), slotKey(slot), QString()).isEmpty())
            return slot;
    }
    return -1;
}

bool eventfolders::addChosen(QWidget* parent, QComboBox* box, IniSettingsFile& settings)
{
    const QString folder =
        getExistingDirWithKey(QStringLiteral("EventFolder"), QStringLiteral("Choose Event-Folder"), parent, QString());
    if (folder.isEmpty())
        return false;
    const int slot = freeSlot(settings);
    if (slot < 0) {
        prompt::information(parent, QStringLiteral("Limit reached"),
                            QStringLiteral("Maximum number of Event-Folders reached."));
        return false;
    }
    settings.Set(section(), slotKey(slot), folder);
    save(settings);
    // An empty box has index -1, which becomes position 0. The new entry may stand out of slot
    // order until fill runs again.
    const int at = qMax(0, box->currentIndex());
    box->insertItem(at, folder);
    box->setCurrentIndex(at);
    return true;
}

bool eventfolders::removeCurrent(QWidget* parent, QComboBox* box, IniSettingsFile& settings)
{
    const QString current = box->currentText();
    int slot = 0;
    while (slot < kSlots) {
        const QString stored = settings.Get(section(), slotKey(slot), QString());
        // An empty current text matches no slot, so nothing is asked or removed.
        if (!stored.isEmpty() && stored == current)
            break;
        ++slot;
    }
    if (slot == kSlots)
        return false;
    if (!prompt::question(parent, QStringLiteral("Remove-Folder"),
                          QStringLiteral("Remove folder from list? : \r\n Folder:%1").arg(current)))
        return false;
    if (settings.Get(section(), lastFolderKey(), QString()) == current)
        settings.Remove(section(), lastFolderKey());
    settings.Remove(section(), slotKey(slot));
    save(settings);
    fill(box, settings);
    return true;
}

void eventfolders::showCurrent(QWidget* parent, const QComboBox* box)
{
    const QString folder = box->currentText();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        openLocalFolder(folder);
        return;
    }
    if (box->count() > 0)
        prompt::information(parent, QStringLiteral("Information"),
                            QStringLiteral("Folder '%1' not existing.").arg(folder));
}

int eventfolders::autoExport(const IniSettingsFile& settings)
{
    return settings.GetInteger(section(), autoExportKey(), 0);
}

void eventfolders::setAutoExport(IniSettingsFile& settings, int flag, bool on)
{
    // Starts from the stored bits so that the other flags survive: clearing 4 from 5 stores 1.
    int flags = autoExport(settings);
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
    settings.Set(section(), autoExportKey(), QString::asprintf("%d", flags));
    save(settings);
}

bool openLocalFolder(const QString& path)
{
    // An empty function tests false, which leads to the desktop's handler.
    if (folderOpener())
        return folderOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setFolderOpener(std::function<bool(const QString& path)> opener)
{
    folderOpener() = std::move(opener);
}
