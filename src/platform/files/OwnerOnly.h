#pragma once
// What this program makes on the disk is its owner's and their group's only, whatever the umask
// lets everyone else do: a company's books, its archives and the templates its documents print
// from are never open to another local user. Files take kOwnerAndGroup when they are made
// (WholeFile does); folders are made here. A stricter umask still takes away what it takes.
#include <QFileDevice>
#include <QString>

namespace vx {

inline constexpr QFileDevice::Permissions kOwnerAndGroup =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

// aPath as a folder, with every folder above it that is missing, each made for its owner and
// group only; true when it stands as a folder (also when it stood already, left as it was).
bool makeFolders(const QString& aPath);
// makeFolders, and when it fails, why and what the user can do, in the user's words, from the
// system's error on the first folder that could not be made ("nėra teisės kurti katalogų
// kataloge /srv. Nurodykite ..."); empty when aPath stands as a folder.
QString makeFoldersFault(const QString& aPath);

}  // namespace vx
