/*
 * Passes requests to the service object by direct call and decodes the replies; an open request
 * also carries the file's descriptor in its frame.
 */
#include "support/helper_service_requests.h"

#include "engine/helper/pdf_file_snapshot.h"
#include "platform/regular_file.h"

using namespace pdf_helper_protocol;

std::optional<OpenAnswer> HelperServiceRequests::open(const QString& path)
{
    UniqueFd file = openRegularFile(path);
    // Size and time are read from the open descriptor, so they describe the very file that is
    // sent, even if the path is replaced meanwhile.
    const std::optional<PdfFileStamp> stamp = PdfFileStamp::of(file.get());
    if (!stamp)
        return std::nullopt;
    const Open request{_nextSerial++, _document, stamp->size, stamp->modifiedNs, path};
    const std::optional<Answer> answer = serve(encodeRequest(request), std::move(file));
    if (!answer || !isAnswerTo(*answer, request))
        return std::nullopt;
    return std::get<OpenAnswer>(*answer);
}

std::optional<Answer> HelperServiceRequests::serve(const QByteArray& message, UniqueFd file)
{
    PdfHelperFrame frame{message, {}};
    // Requests made through ask() bring the default descriptor and go out with an empty list.
    if (file.isValid())
        frame.descriptors.push_back(std::move(file));
    std::optional<PdfHelperService::Reply> reply;
    if (_service.serve(std::move(frame), reply) != PdfHelperService::Outcome::Answered || !reply)
        return std::nullopt;
    return decodeAnswer(reply->message);
}
