#pragma once
// Replacing a file whole: a uniquely named temporary file in the same folder, written,
// flushed to disk, then renamed over the target. Two writers never share a temporary file,
// and a reader sees either the old or the new content. The configuration's files and the
// applications' own saved files share it, so each save also clears what a killed one left.
// Beside it, setting a file aside under a new unique name, for a save that must not lose it,
// and appending to a log of the user's own.

#include <atomic>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::dirs {

enum class FileAccess {
  Private, // 0600: the file may hold secrets
  Shared   // 0666 less the process's umask
};

// Before writing, temporary files of the target's own pattern ("<name>.tmp-XXXXXXXXXX") that
// no writer holds any more are removed: a save killed mid-write leaves one behind, and it
// may hold a copy of secrets that were since replaced. A writer holds its temporary file
// locked (flock) for as long as it may need it.
[[nodiscard]] std::expected<void, std::error_code>
write_atomically(const std::filesystem::path& target, std::string_view text, FileAccess access);

// Renames an existing file to a new unique name beside it ("<name>.<tag>-XXXXXXXX") and makes
// it readable by its owner only. Returns the new path.
[[nodiscard]] std::expected<std::filesystem::path, std::error_code>
move_aside(const std::filesystem::path& target, std::string_view tag);

// Appends `text` to the file at `target`, created owner-only (0600) when missing: for logs in
// a folder other users may write in (the shared temporary folder), where one could have
// planted a link or a file of theirs. A link is never followed, and only a regular file of
// this user is written, and the open never waits (a planted FIFO is refused at once, ENXIO
// without a reader). The text goes in one write, so lines of concurrent writers do not
// interleave. Fails with the open's or the write's errno, EPERM when the file is not a regular
// file of this user, EIO when only part of the text was written.
[[nodiscard]] std::expected<void, std::error_code>
append_to_private_file(const std::filesystem::path& target, std::string_view text);

// The same for a debug log nobody waits on: a failure is not returned but said on standard
// error, the first time only for its `refusal_said` (one flag per log, for the process's
// life), so a file planted in the log's place is noticed without flooding the output.
void append_to_debug_log(const std::filesystem::path& target, std::string_view text,
                         std::atomic_flag& refusal_said);

} // namespace platform::dirs
