#pragma once

#include "document_run.h"

#include <QList>
#include <QString>

// Where the figures were taken.
struct BenchmarkEnvironment {
    QString platform;  // the window system plugin
    QString qtVersion;
    int cores = 0;
    double devicePixelRatio = 1;
    QSize viewSize;  // the document view's size in logical pixels
    QString buildType;
    QString loadAverage;  // of the last minute, where the system tells it
};

// Where the figures were taken, then the figures as Markdown tables, followed by how they compare
// with the targets (nothing but the first line when there are no runs). `onePage` and `manyPages`
// name the runs compared for the opening target (empty when not run).
QString formatReport(const BenchmarkEnvironment& environment, const QList<DocumentFigures>& runs,
                     const QString& onePage, const QString& manyPages);
