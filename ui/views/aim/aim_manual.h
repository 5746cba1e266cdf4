#pragma once
// The AIM module's PDF manual: carried in the program's resources, copied to the per-user cache folder and
// opened with the desktop's viewer.
#include <QString>
#include <QUrl>

#include <functional>

namespace aim {

// Registers the manual and the logo compiled into this static library (which does not register its resources
// by itself). Safe to call more than once.
void init_resources();

// The manual in the resources.
extern const char* const ManualResource;

// Puts the manual into the per-user cache folder, replacing a file of its name whose bytes differ, and
// returns its path; empty when no copy could be made.
QString place_manual();
// Places the manual and opens it; false when either failed. Failures are not shown to the user.
bool open_manual();

// Test seam: `opener` in place of the desktop's handler; an empty function restores it.
void set_url_opener(std::function<bool(const QUrl&)> opener);

} // namespace aim
