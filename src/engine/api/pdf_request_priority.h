#pragma once

// The order in which the engine takes requests: a request of an earlier kind goes before
// every request of a later kind that has not started; requests of one kind go in the order made.
enum class PdfRequestPriority {
    Visible,    // opening a file, and images of the pages in view
    PageSizes,  // the page sizes read after opening
    Nearby,     // previews of pages around the view
    Text,       // page texts and the permission word
};

constexpr int kPdfRequestPriorityCount = 4;
