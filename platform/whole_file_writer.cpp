#include <string>

#include "platform/errors.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Names for the new file: the target's name with the process and a count,
// so that two runs, or two writers of one run, never share one. A name left
// by a killed run is passed over.
constexpr int kNameAttempts = 100;

std::string TemporaryName(const std::string& target, int attempt) {
  return target + "." + std::to_string(ProcessId()) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& target, bool besideOnly) : target_(target) {
  if (FactsOfFile(target).Kind == FileKind::CharDevice) {
    if (besideOnly) throw EInOutError(EInOutError::kAccessDenied);
    file_ = std::make_unique<OutputFile>(OutputFile::OpenExisting(target));
    return;
  }
  for (int attempt = 0;; ++attempt) {
    const std::string name = TemporaryName(target, attempt);
    try {
      file_ = std::make_unique<OutputFile>(OutputFile::CreateNew(name));
      temporary_ = name;
      return;
    } catch (const EInOutError& e) {
      if (e.Code() == OutputFile::ExistsCode() && attempt + 1 < kNameAttempts) continue;
      if (e.Code() != EInOutError::kAccessDenied || besideOnly) throw;
      // The directory takes no new file; a target that is there and may be
      // written is written in place, and only then are its old bytes lost.
      try {
        OutputFile existing = OutputFile::OpenExisting(target);
        existing.Empty();
        file_ = std::make_unique<OutputFile>(std::move(existing));
        return;
      } catch (const EInOutError&) {
      }
      throw;
    }
  }
}

WholeFileWriter::~WholeFileWriter() {
  if (temporary_.empty()) return;
  file_.reset();
  DeleteFileByName(temporary_);
}

void WholeFileWriter::Write(const void* data, std::size_t length) {
  file_->Write(data, length);
  // What is written is put on its way to the medium a few megabytes at a
  // time, so that the sync of Commit, after the last write, has little left
  // to wait for.
  constexpr std::size_t kWriteBackBytes = 4 << 20;
  unstarted_ += length;
  if (unstarted_ >= kWriteBackBytes) {
    unstarted_ = 0;
    file_->StartWriteBack();
  }
}

void WholeFileWriter::Commit() {
  file_->Sync();
  file_->Close();
  if (!temporary_.empty()) {
    RenameOver(temporary_, target_);
    temporary_.clear();
  }
}

}  // namespace platform
