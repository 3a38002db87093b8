/*
 * Decides whether one answer from the helper can be used. The kind, serial and descriptor count
 * are checked first, then an overload of valuesFit compares the values of renders, page sizes and
 * plain texts with what was asked. Other kinds pass on the first checks alone.
 */
#include "engine/client/answer_check.h"

using namespace pdf_helper_protocol;

namespace {

bool valuesFit(const Render& render, const RenderAnswer& answer)
{
    const QSize expected = render.clip.isEmpty() ? render.pageImageSize : render.clip.size();
    return !answer.image || answer.image->size == expected;
}

bool valuesFit(const ReadPageInfos& read, const PageInfosAnswer& answer, int pageCount)
{
    const qsizetype count = answer.pageInfos.size();
    // From page 8 of 10, two sizes fit and three do not; an empty list does not fit there either.
    return read.firstPageIndex + count <= pageCount && (count > 0 || read.firstPageIndex >= pageCount);
}

bool valuesFit(const ReadPlainTexts& read, const PlainTextsAnswer& answer)
{
    const qsizetype count = answer.plainTexts.size();
    // Widened to 64 bits so that adding 1 to the largest int cannot overflow.
    return count > 0 && read.firstPageIndex + count <= qint64(read.lastPageIndex) + 1;
}

}  // namespace

bool answerFits(const Request& sent, const Answer& answer, int descriptorCount, int pageCount)
{
    // Must come first: the std::get calls below throw if the answer holds another kind.
    if (!isAnswerTo(answer, sent) || descriptorCount != pdf_helper_protocol::descriptorCount(answer))
        return false;
    if (const Render* render = std::get_if<Render>(&sent))
        return valuesFit(*render, std::get<RenderAnswer>(answer));
    if (const ReadPageInfos* read = std::get_if<ReadPageInfos>(&sent))
        return valuesFit(*read, std::get<PageInfosAnswer>(answer), pageCount);
    if (const ReadPlainTexts* read = std::get_if<ReadPlainTexts>(&sent))
        return valuesFit(*read, std::get<PlainTextsAnswer>(answer));
    return true;
}
