#pragma once
#include "core/Error.h"
#include <QString>
#include <optional>

// Installation settings: values that differ per installation and stay out of
// the code (keys, passwords, addresses).
//
// A setting is looked up, in this order, in
//   1. the environment variable the caller names (when set and not empty);
//   2. the settings file named by the environment variable KELMORAN_SETTINGS;
//   3. the file "kelmoran.ini" in the settings directory (setSettingsDir: the
//      directory of the database file).
// A file holds "[group]" lines and "key=value" lines; group and key names are
// compared without regard to case; lines starting with ";" or "#" are
// comments. The value is what follows the first "=", without surrounding
// blanks; a value written between double quotes keeps its blanks (the quotes
// are removed). A setting read with Blanks::Kept (a key, where a blank is one
// of its characters) is everything after the first "=" as it stands, blanks
// included; quotes around the whole of it are removed. Files are UTF-8.
//
// A secret (a key, a password, a token) is taken from a file only when no
// other user can read or change that file: a file that its group or others
// may read or write, or that another user owns, is refused (SettingsError
// naming the file and the fix) when it is the one holding the secret.
namespace kel::core {

enum class Blanks { Trimmed, Kept };
enum class Kind { Plain, Secret };

class SettingsError : public Error {
public:
    using Error::Error;
};
// A secret in a file that other users may read or change.
class UnsafeSettingsFile : public SettingsError {
public:
    using SettingsError::SettingsError;
};

// The setting's value, or nothing when no source has it. SettingsError when
// KELMORAN_SETTINGS names a file that cannot be read. envVar may be null.
std::optional<QString> setting(const QString& group, const QString& key, const char* envVar,
                               Blanks blanks = Blanks::Trimmed, Kind kind = Kind::Plain);
// Same, SettingsError naming the setting and its sources when none has it or
// its value is empty.
QString requireSetting(const QString& group, const QString& key, const char* envVar,
                       Blanks blanks = Blanks::Trimmed, Kind kind = Kind::Plain);

// The directory whose "kelmoran.ini" is the last source; empty for none.
void setSettingsDir(const QString& dir);
QString settingsDir();

} // namespace kel::core
