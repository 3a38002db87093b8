#pragma once

#include "engine/helper/pdf_helper_service.h"
#include "engine/protocol/pdf_helper_protocol.h"

#include <QString>
#include <optional>

// Talks to a helper service in the test's own process as the program does over the socket:
// each request encoded with the next serial number, each answer decoded and checked to be of
// the request's kind and serial.
class HelperServiceRequests {
public:
    HelperServiceRequests(PdfHelperService& service, quint64 document) : _service(service), _document(document) {}

    // Opens the file at `path` as the document; nullopt when the service gave no fitting answer.
    std::optional<pdf_helper_protocol::OpenAnswer> open(const QString& path);

    // Sends `request` for the document; nullopt when the service gave no fitting answer.
    template <typename R>
    std::optional<typename pdf_helper_protocol::AnswerTo<R>::type> ask(R request)
    {
        request.serial = _nextSerial++;
        request.document = _document;
        const std::optional<pdf_helper_protocol::Answer> answer = serve(pdf_helper_protocol::encodeRequest(request));
        if (!answer || !pdf_helper_protocol::isAnswerTo(*answer, request))
            return std::nullopt;
        return std::get<typename pdf_helper_protocol::AnswerTo<R>::type>(*answer);
    }

private:
    std::optional<pdf_helper_protocol::Answer> serve(const QByteArray& message, UniqueFd file = UniqueFd());

    PdfHelperService& _service;
    quint64 _document;
    quint64 _nextSerial = 1;
};
