#pragma once

#include "engine/helper/helper_fault_plan.h"
#include "engine/helper/pdf_image_block_pool.h"
#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class PdfHelperDocument;

// The helper's side of the engine: the documents the program has opened in it, and the work
// each request asks of them. One request at a time, on one thread.
class PdfHelperService {
public:
    // `isRequestWaiting` tells a long batch of page sizes that the program has asked for more
    // urgent work meanwhile, so that the batch ends early.
    explicit PdfHelperService(std::function<bool()> isRequestWaiting, HelperFaultPlan faults = {},
                              ImageBlockPlan::Limits imageBlocks = {});
    ~PdfHelperService();

    struct Reply {
        QByteArray message;
        std::vector<UniqueFd> descriptors;
    };
    enum class Outcome { Answered, Silent, Malformed };

    // Serves one frame from the program; `reply` is set when the request is answered.
    Outcome serve(PdfHelperFrame frame, std::optional<Reply>& reply);

    int openDocumentCount() const { return int(_documents.size()); }
    int imageBlockCount() const { return _imageBlocks.blockCount(); }

private:
    Reply _serve(const pdf_helper_protocol::Open& request, std::vector<UniqueFd>& descriptors);
    Reply _serve(const pdf_helper_protocol::ReadPageInfos& request);
    Reply _serve(const pdf_helper_protocol::Render& request);
    Reply _serve(const pdf_helper_protocol::ReadText& request);
    Reply _serve(const pdf_helper_protocol::ReadPlainTexts& request);
    Reply _serve(const pdf_helper_protocol::ReadPermissions& request);
    PdfHelperDocument* _find(quint64 id);

    std::function<bool()> _isRequestWaiting;
    HelperFaultPlan _faults;
    std::unordered_map<quint64, std::unique_ptr<PdfHelperDocument>> _documents;
    PdfImageBlockPool _imageBlocks;
};
