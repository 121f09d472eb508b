#include <limits>
#include <new>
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
  return NameBeside(target,
                    "." + std::to_string(ProcessId()) + "-" + std::to_string(attempt) + ".tmp");
}

}  // namespace

std::string NameBeside(const std::string& target, std::string_view suffix) {
  const std::size_t limit = NameLengthLimit(DirectoryPart(target));
  const std::string name = NamePart(target);
  std::size_t keep = name.size();
  if (keep > limit || limit - keep < suffix.size()) {
    keep = limit > suffix.size() ? limit - suffix.size() : 0;
    constexpr int kMostContinuationBytes = 3;
    for (int back = 0; back < kMostContinuationBytes && keep > 0 &&
                       (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80;
         ++back) {
      --keep;
    }
  }
  return target.substr(0, target.size() - name.size()) + name.substr(0, keep) + std::string(suffix);
}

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
      // written is written in place, once its old bytes are kept here.
      if (!OpenInPlace()) throw;
      return;
    }
  }
}

bool WholeFileWriter::OpenInPlace() {
  try {
    OutputFile existing = OutputFile::OpenExisting(target_);
    const std::int64_t size = existing.Size();
    if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max()) {
      throw std::bad_alloc();
    }
    std::string old = ReadFileHead(target_, static_cast<std::size_t>(size));
    existing.Empty();
    oldBytes_ = std::move(old);
    file_ = std::make_unique<OutputFile>(std::move(existing));
    return true;
  } catch (const EInOutError&) {
  } catch (const EOSError&) {
    // Bytes that cannot be read cannot be put back: the file is not emptied.
  }
  return false;
}

WholeFileWriter::~WholeFileWriter() {
  if (oldBytes_) {
    // Gone without Commit: the target is given its old bytes again, as far
    // as that can be done without a word.
    try {
      PutOldBytesBack();
    } catch (...) {
    }
    return;
  }
  if (temporary_.empty()) return;
  file_.reset();
  DeleteFileByName(temporary_);
}

void WholeFileWriter::PutOldBytesBack() {
  const std::string old = std::move(*oldBytes_);
  // One attempt only: what the run says of it stays true.
  oldBytes_.reset();
  // A file whose close failed has no handle left.
  if (file_ == nullptr) file_ = std::make_unique<OutputFile>(OutputFile::OpenExisting(target_));
  file_->Empty();
  file_->Write(old.data(), old.size());
  file_->Sync();
}

void WholeFileWriter::Fail(const EInOutError& failure) {
  if (!oldBytes_) throw failure;
  try {
    PutOldBytesBack();
  } catch (const EInOutError& e) {
    throw EInOutError(
        failure.Code(),
        failure.Message() + " (the file's old bytes could not be put back: " + e.Message() + ")");
  }
  throw failure;
}

void WholeFileWriter::Write(const void* data, std::size_t length) {
  try {
    file_->Write(data, length);
  } catch (const EInOutError& e) {
    Fail(e);
  }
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
  try {
    file_->Sync();
  } catch (const EInOutError& e) {
    Fail(e);
  }
  try {
    file_->Close();
  } catch (const EInOutError& e) {
    // The handle went with the failed close.
    file_.reset();
    Fail(e);
  }
  oldBytes_.reset();
  if (!temporary_.empty()) {
    RenameOver(temporary_, target_);
    temporary_.clear();
  }
}

}  // namespace platform
