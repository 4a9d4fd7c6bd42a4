#include "platform/SafeFileWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"

namespace {
thread_local TFolderFlushBatch* activeBatch = nullptr;

TPendingFile CheckedPendingFile(const std::string& targetName) {
    if (const std::error_code refusal = TSafeFileWriter::TargetRefusal(targetName)) {
        throw EFCreateError(targetName, refusal);
    }
    return CreatePendingFile(targetName);
}
} // namespace

std::error_code TSafeFileWriter::TargetRefusal(const std::string& targetName) {
    // A folder, or a file nobody may write (its owner's write bit clear; on Windows its
    // read-only attribute), is not replaced: writing through a temporary file and a rename
    // would otherwise bypass the protection. The reasons are those a direct open for writing
    // would have given.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(Utf8Path(targetName), ec);
    if (!ec && fs::is_directory(status)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (!ec && fs::exists(status) &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return std::make_error_code(std::errc::permission_denied);
    }
    return {};
}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName)
    : TSafeFileWriter(targetName, CheckedPendingFile(targetName)) {}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName, TPendingFile pending)
    : TFileStream(pending.Handle, targetName), targetName_(targetName) {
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
    if (Handle() == NoHandle) {
        throw EWriteError(); // an earlier Commit() failed and discarded the file
    }
    pending_.Handle = Handle();
    ReleaseHandle();
    PublishPendingFile(pending_, targetName_);
    committed_ = true;
    const std::string folder = FolderOfTarget(targetName_);
    if (!TFolderFlushBatch::Defer(folder)) {
        FlushFolder(folder);
    }
}

TFolderFlushBatch::TFolderFlushBatch() : outer_(activeBatch) {
    activeBatch = this;
}

TFolderFlushBatch::~TFolderFlushBatch() {
    activeBatch = outer_;
    for (const std::string& folder : folders_) {
        if (outer_ != nullptr) {
            outer_->folders_.insert(folder);
        } else {
            FlushFolder(folder);
        }
    }
}

bool TFolderFlushBatch::Defer(const std::string& folder) {
    if (activeBatch == nullptr) {
        return false;
    }
    activeBatch->folders_.insert(folder);
    return true;
}
