#include "platform/SafeFileWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"

namespace {
thread_local TFolderFlushBatch* activeBatch = nullptr;

} // namespace

TSafeFileWriter::TOpened TSafeFileWriter::Open(const std::string& targetName) {
    TOpened opened{InspectWriteTarget(targetName), {}};
    if (opened.Target.Kind == TTargetKind::Stream) {
        opened.Pending.Handle = OpenStreamTarget(opened.Target, targetName);
        return opened;
    }
    if (const std::error_code refusal = TargetRefusal(opened.Target.Path)) {
        throw EFCreateError(targetName, refusal);
    }
    opened.Pending = CreatePendingFile(opened.Target.Path);
    return opened;
}

void RefuseWritingOverInput(const std::string& target, const std::string& input) {
    if (SameFile(target, input)) {
        throw EStreamError::NamingFile("Cannot create file " + target + ": it is the input file " +
                                           input + ", which this command does not replace",
                                       target);
    }
}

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
    : TSafeFileWriter(targetName, Open(targetName)) {}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName, TOpened opened)
    : TFileStream(opened.Pending.Handle, targetName), targetName_(targetName),
      target_(std::move(opened.Target)) {
    // The stream owns the descriptor until Commit() takes it back.
    pending_.Name = std::move(opened.Pending.Name);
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
    if (target_.Kind == TTargetKind::Stream) {
        // Every byte has gone out already; there is no file to flush or name.
        committed_ = true;
        return;
    }
    pending_.Handle = Handle();
    ReleaseHandle();
    if (target_.Kind == TTargetKind::LinkedFile) {
        CopyPendingFileInto(pending_, target_.Path, partlyWritten_);
        committed_ = true;
        return;
    }
    PublishPendingFile(pending_, target_.Path);
    committed_ = true;
    const std::string folder = FolderOfTarget(target_.Path);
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
