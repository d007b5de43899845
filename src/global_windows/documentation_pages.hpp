#pragma once
// The ids of the help pages, shared with the help page's catalogue. Their
// text form (display, JSON, command argument) is the name.
#include <array>
#include <optional>
#include <string_view>

namespace global_windows {

inline constexpr std::array<std::string_view, 35> kDocumentationWindowPages{
    "Overview", "FileManagement", "Cues", "CueCategories", "GoToCue", "Find", "Annotation",
    "TableView", "AboutFile", "EditMode", "PerformanceMode", "PerformanceModeControls", "Warnings",
    "ImportingNewPdf", "PerformanceViewCustomization", "Widgets", "PdfExport", "CsvExport",
    "MergingShows", "CueExtensions", "CueFlags", "ShowTimers", "OscApi", "Osc", "OscControl",
    "OscReferences", "OscResources", "OscResourceCues", "OscResourceCueCategories", "OscResourceTimers",
    "OscResourceNetworkDestinations", "OscResourceWarnings", "Clock", "CopyPaste", "RenumberCues",
};

inline bool is_documentation_page(std::string_view id) {
  for (auto page : kDocumentationWindowPages)
    if (page == id) return true;
  return false;
}

}  // namespace global_windows
