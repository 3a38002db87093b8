/*
 * Answers the domain's request for a file by passing it straight to the data source, which it only
 * refers to and which must outlive it.
 */
#pragma once

#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/domain/repositories/pdf_repository.h"

class PdfRepositoryImpl : public PdfRepository {
public:
    explicit PdfRepositoryImpl(PdfLocalDataSource& dataSource) : _dataSource(dataSource) {}

    QFuture<std::optional<QString>> pickPdfFile() override { return _dataSource.pickPdfFromSystem(); }
    PdfLocalDataSource& dataSource() const { return _dataSource; }

private:
    PdfLocalDataSource& _dataSource;
};
