// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/hotspot_table.h"

namespace nadrasil {
namespace {

// A chapter the book does not have stops the build here.
constexpr HotspotAction Open(int chapter) { return BookPlace::At(chapter).value(); }
constexpr HotspotAction End() { return EndProgram{}; }

// Chapters 0-9 down the right-hand column, 10-19 down the left, 20 and 21 under the title, and
// the exit word below them: each rectangle covers the button painted into the main art.
constexpr HotspotTable Table{{
    {"mnuViewOptions", {6000, 240, 2295, 495}, Open(0)},
    {"mnuViewOptions1", {6000, 840, 2295, 495}, Open(1)},
    {"mnuViewOptions2", {6000, 1440, 2295, 495}, Open(2)},
    {"mnuViewOptions3", {6000, 2040, 2295, 615}, Open(3)},
    {"mnuViewOptions4", {6000, 2760, 2295, 495}, Open(4)},
    {"mnuViewOptions5", {6000, 3360, 2295, 495}, Open(5)},
    {"mnuViewOptions6", {6000, 4080, 2295, 495}, Open(6)},
    {"mnuViewOptions7", {6000, 4680, 2295, 495}, Open(7)},
    {"mnuViewOptions8", {6000, 5280, 2295, 495}, Open(8)},
    {"mnuViewOptions9", {6000, 6000, 2295, 495}, Open(9)},
    {"mnuViewOptions10", {240, 240, 2295, 495}, Open(10)},
    {"mnuViewOptions11", {240, 840, 2295, 495}, Open(11)},
    {"mnuViewOptions12", {240, 1440, 2295, 495}, Open(12)},
    {"mnuViewOptions13", {240, 2040, 2295, 615}, Open(13)},
    {"mnuViewOptions14", {240, 2760, 2295, 495}, Open(14)},
    {"mnuViewOptions15", {240, 3360, 2295, 615}, Open(15)},
    {"mnuViewOptions16", {240, 4080, 2295, 495}, Open(16)},
    {"mnuViewOptions17", {240, 4680, 2295, 495}, Open(17)},
    {"mnuViewOptions18", {240, 5280, 2295, 495}, Open(18)},
    {"mnuViewOptions19", {240, 6000, 2295, 495}, Open(19)},
    {"mnuViewOptions20", {3120, 4800, 2415, 615}, Open(20)},
    {"mnuViewOptions21", {3120, 5520, 2415, 495}, Open(21)},
    {"Label23", {4080, 6120, 495, 375}, End()},
}};

}  // namespace

const HotspotTable& Hotspots() { return Table; }

}  // namespace nadrasil
