#pragma once
// The event folders that downloads go to, kept in the group "download" of usr_settings.ini: up to 20 folder
// slots "event_folder_0" to "event_folder_19", the folder of the last download "last_event_folder" and the
// format bits of the automatic export "auto_export". The logging page and the download-options dialog show
// them in a combo box with the same buttons; these are what the buttons do.
//
// Folder paths are stored as the settings file stores every text, so any path round-trips unchanged. Every
// change is saved at once.
#include <QString>

#include <functional>

class IniSettingsFile;
class QComboBox;
class QWidget;

namespace eventfolders {

constexpr int kSlots = 20;

// Fills `box` with the folders of the filled slots in slot order and selects the folder of the last download,
// whatever its letter case.
void fill(QComboBox* box, const IniSettingsFile& settings);

// The lowest empty slot, -1 when every slot is taken.
int freeSlot(const IniSettingsFile& settings);

// "Add": asks for a folder and puts it into the lowest free slot, and into `box` before its current entry; tells
// the user when every slot is taken. True when a folder was added.
bool addChosen(QWidget* parent, QComboBox* box, IniSettingsFile& settings);

// "Remove": after asking, empties the lowest slot that holds the current entry of `box` (forgetting it as the
// folder of the last download) and fills `box` again. True when a slot was emptied.
bool removeCurrent(QWidget* parent, QComboBox* box, IniSettingsFile& settings);

// "Show": opens the current entry of `box` in the desktop's file browser, or tells the user that the folder is
// not there (an empty list says nothing).
void showCurrent(QWidget* parent, const QComboBox* box);

// The format bits of the automatic export; setAutoExport sets or clears one of them.
int autoExport(const IniSettingsFile& settings);
void setAutoExport(IniSettingsFile& settings, int flag, bool on);

} // namespace eventfolders

// Shows a local folder in the desktop's file browser; false when that could not be started.
bool openLocalFolder(const QString& path);
// Installs `opener` in place of the desktop's handler (tests); an empty function restores it.
void setFolderOpener(std::function<bool(const QString& path)> opener);
