#pragma once

#include "engine/protocol/pdf_helper_protocol.h"

// Whether an answer of the helper may be used: it answers the request sent (its kind and serial),
// carries the descriptors its kind carries, and its values fit what was asked of a document of
// `pageCount` pages (an image of the size asked for, page sizes and texts of pages asked for and
// at least one of them). A helper whose answer does not fit is taken to be broken.
bool answerFits(const pdf_helper_protocol::Request& sent, const pdf_helper_protocol::Answer& answer,
                int descriptorCount, int pageCount);
