#pragma once

#include <QByteArray>
#include <QStringList>

class QMimeData;

// The local files of a "text/uri-list" payload (what a drop of files carries), in order, read
// from its bytes without loss: the toolkit's own URL class reads the escaped bytes of a name
// that is not valid UTF-8 as replacement characters. Lines that are comments, blank or not
// local files ("file:" with no host or "localhost") are left out.
QStringList localFilesOfUriList(const QByteArray& uriList);

// The local files a drop carries, in order: from its "text/uri-list" bytes when it has them, else
// from its URLs.
QStringList droppedLocalFiles(const QMimeData& data);
