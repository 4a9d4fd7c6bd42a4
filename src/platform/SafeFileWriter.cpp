#include "platform/SafeFileWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/StreamErrors.h"

namespace {
// A folder, or a file nobody may write (its owner's write bit clear), is not replaced: writing
// through a temporary file and a rename would otherwise bypass the protection. The refusals
// carry the reasons a direct open for writing would have given.
TPendingFile CheckedPendingFile(const std::string& targetName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(targetName, ec);
    if (!ec && fs::is_directory(status)) {
        throw EFCreateError(targetName, std::make_error_code(std::errc::is_a_directory));
    }
    if (!ec && fs::exists(status) &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw EFCreateError(targetName, std::make_error_code(std::errc::permission_denied));
    }
    return CreatePendingFile(targetName);
}
} // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& targetName)
    : TSafeFileWriter(targetName, CheckedPendingFile(targetName)) {}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName, TPendingFile pending)
    : TFileStream(pending.Fd, targetName), targetName_(targetName) {
    // The stream owns the descriptor until Commit() takes it back.
    pending_.Name = std::move(pending.Name);
}

TSafeFileWriter::~TSafeFileWriter() {
    CloseHandle();
    DiscardPendingFile(pending_);
}

void TSafeFileWriter::Commit() {
    if (committed_) {
        return;
    }
    if (Handle() < 0) {
        throw EWriteError(); // an earlier Commit() failed and discarded the file
    }
    pending_.Fd = Handle();
    ReleaseHandle();
    PublishPendingFile(pending_, targetName_);
    committed_ = true;
}
