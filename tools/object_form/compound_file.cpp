// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

#include "tools/object_form/object_form_error.h"

namespace nadrasil::tools {
namespace {

// libgsf tells what it dislikes in a file through GLib's log (warnings and failed checks), then
// gives up with an empty result. The first such report of a call becomes part of our error
// message instead of going to stderr.
thread_local std::string firstComplaint;

void KeepComplaint(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  if (!firstComplaint.empty() || message == nullptr) return;
  firstComplaint = message;
  std::replace(firstComplaint.begin(), firstComplaint.end(), '\n', ' ');
}

void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // An error-level message still ends the process, as GLib always does; libgsf raises none.
    // Some of libgsf logs without a domain, so the default domain's messages are taken too:
    // nothing else in the programs that use this logs through GLib.
    const auto levels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                    G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    for (const char* domain : {static_cast<const char*>(nullptr), "libgsf", "libgsf:msole"})
      g_log_set_handler(domain, levels, KeepComplaint, nullptr);
  });
}

// Collects libgsf's complaints for the length of one call.
class Complaints {
 public:
  Complaints() {
    InitialiseOnce();
    firstComplaint.clear();
  }
  ~Complaints() { firstComplaint.clear(); }
  Complaints(const Complaints&) = delete;
  Complaints& operator=(const Complaints&) = delete;

  // "(what libgsf said)", or nothing when it said nothing.
  static std::string Detail() { return firstComplaint.empty() ? "" : " (" + firstComplaint + ")"; }
};

struct GObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace

struct CompoundFileReader::Handles {
  GsfPtr<GsfInput> input;
  GsfPtr<GsfInfile> root;
};

CompoundFileReader::CompoundFileReader(Bytes file) : handles_(std::make_unique<Handles>()) {
  // Checked here so that a file of another kind is told apart from a damaged compound file.
  static constexpr std::array<std::uint8_t, 8> Signature = {0xD0, 0xCF, 0x11, 0xE0,
                                                            0xA1, 0xB1, 0x1A, 0xE1};
  if (file.size() < Signature.size() ||
      !std::equal(Signature.begin(), Signature.end(), file.begin()))
    throw ObjectFormError(
        "not a compound file: it does not start with the compound-file signature");

  const Complaints complaints;
  handles_->input.reset(
      gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
  GError* error = nullptr;
  handles_->root.reset(gsf_infile_msole_new(handles_->input.get(), &error));
  if (handles_->root == nullptr) {
    const std::string reason = error != nullptr ? error->message : "it cannot be opened";
    g_clear_error(&error);
    throw ObjectFormError("the compound file cannot be read; it is cut short or damaged: " +
                          reason + Complaints::Detail());
  }
}

CompoundFileReader::~CompoundFileReader() = default;

ClassId CompoundFileReader::RootClassId() const {
  ClassId id{};
  gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(handles_->root.get()), id.data());
  return id;
}

std::optional<std::vector<std::uint8_t>> CompoundFileReader::Stream(std::string_view name) const {
  const Complaints complaints;
  GsfInfile* root = handles_->root.get();
  const std::string wanted(name);
  bool present = false;
  for (int i = 0, count = gsf_infile_num_children(root); i < count && !present; ++i) {
    const char* entry = gsf_infile_name_by_index(root, i);
    present = entry != nullptr && wanted == entry;
  }
  if (!present) return std::nullopt;

  const std::string label = PrintableName(name);
  GsfPtr<GsfInput> child(gsf_infile_child_by_name(root, wanted.c_str()));
  if (child == nullptr)
    throw ObjectFormError(label + ": the stream cannot be opened" + Complaints::Detail());
  if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
    throw ObjectFormError(label + ": is a storage, not a stream");

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(gsf_input_size(child.get())));
  if (!bytes.empty() && gsf_input_read(child.get(), bytes.size(), bytes.data()) == nullptr)
    throw ObjectFormError(label + ": the stream's " + std::to_string(bytes.size()) +
                          " bytes cannot be read; the file is cut short or its block chain is "
                          "broken" +
                          Complaints::Detail());
  return bytes;
}

std::vector<std::uint8_t> WriteCompoundFile(const ClassId& rootClassId,
                                            std::span<const NamedStream> streams) {
  const Complaints complaints;
  const auto fail = [](const std::string& what) {
    throw ObjectFormError("the compound file cannot be written: " + what + Complaints::Detail());
  };
  GsfPtr<GsfOutput> sink(gsf_output_memory_new());
  {
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    if (root == nullptr) fail("no container");
    if (!gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), rootClassId.data()))
      fail("the class id is refused");
    for (const NamedStream& stream : streams) {
      GsfPtr<GsfOutput> child(gsf_outfile_new_child(root.get(), stream.name.c_str(), FALSE));
      if (child == nullptr) fail(PrintableName(stream.name) + " cannot be added");
      if (!gsf_output_write(child.get(), stream.bytes.size(), stream.bytes.data()) ||
          !gsf_output_close(child.get()))
        fail(PrintableName(stream.name) + " cannot be written");
    }
    if (!gsf_output_close(GSF_OUTPUT(root.get()))) fail("it cannot be finished");
  }
  if (!gsf_output_is_closed(sink.get()) && !gsf_output_close(sink.get()))
    fail("it cannot be finished");
  const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  const auto size = static_cast<std::size_t>(gsf_output_size(sink.get()));
  if (data == nullptr && size != 0) fail("its bytes are missing");
  return std::vector<std::uint8_t>(data, data + size);
}

}  // namespace nadrasil::tools
