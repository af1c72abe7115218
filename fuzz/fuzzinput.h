#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: one Qt application, a scratch folder for the readers that
// take a path, and the input as Qt bytes.
namespace wg::fuzz {

// The process's QCoreApplication (the SQL drivers and file names need one), Qt's logging
// quietened, and the programs' folders pointed into the scratch folder. Call it from
// LLVMFuzzerInitialize; later calls do nothing.
void startApplication();

// The named folder of the scratch folder, emptied: a reader's leftovers never reach the
// next input.
QString freshFolder(const QString& name);

// Writes the input as the named file of a fresh "input" folder; returns its path.
QString writeInput(const QString& fileName, const uint8_t* data, size_t size);

// The input as bytes, without a copy: valid while the call lasts, and an overread stays
// visible to the address sanitizer.
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken promise of a reader (not a refusal): told on stderr and aborted, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] void finding(const QString& what);

} // namespace wg::fuzz
