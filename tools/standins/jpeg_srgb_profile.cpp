// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/jpeg_srgb_profile.h"

#include <lcms2.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace nadrasil::tools {
namespace {

constexpr char Description[] = "sRGB IEC61966-2.1";
constexpr char Copyright[] = "No copyright, use freely";

// ICC header field dateTimeNumber: six big-endian 16-bit numbers at byte 24.
constexpr std::size_t CreationDateOffset = 24;
constexpr std::array<std::uint16_t, 6> FixedCreationDate{2024, 1, 1, 0, 0, 0};

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct MluFreer {
  void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};

void SetTextTag(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  std::unique_ptr<cmsMLU, MluFreer> mlu(cmsMLUalloc(nullptr, 1));
  if (!mlu || !cmsMLUsetASCII(mlu.get(), "en", "US", text) || !cmsWriteTag(profile, tag, mlu.get()))
    throw std::runtime_error("pictures: cannot set an ICC profile text tag");
}

std::vector<std::uint8_t> Save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &size))
    throw std::runtime_error("pictures: cannot size the ICC profile");
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
    throw std::runtime_error("pictures: cannot save the ICC profile");
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> StandinSrgbProfile() {
  Profile built(cmsCreate_sRGBProfile());
  if (!built) throw std::runtime_error("pictures: lcms2 cannot build an sRGB profile");
  SetTextTag(built.get(), cmsSigProfileDescriptionTag, Description);
  SetTextTag(built.get(), cmsSigCopyrightTag, Copyright);
  std::vector<std::uint8_t> bytes = Save(built.get());

  // lcms2 stamps the current time into the header and offers no setter: overwrite it, then
  // reopen the profile (which keeps the stamped date) so that the profile ID, an MD5 over the
  // header and tags, is computed over the fixed date.
  for (std::size_t i = 0; i < FixedCreationDate.size(); ++i) {
    bytes[CreationDateOffset + 2 * i] = static_cast<std::uint8_t>(FixedCreationDate[i] >> 8);
    bytes[CreationDateOffset + 2 * i + 1] = static_cast<std::uint8_t>(FixedCreationDate[i] & 0xFF);
  }
  Profile reopened(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (!reopened || !cmsMD5computeID(reopened.get()))
    throw std::runtime_error("pictures: cannot compute the ICC profile ID");
  return Save(reopened.get());
}

}  // namespace nadrasil::tools
