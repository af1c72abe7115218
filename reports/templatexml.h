#pragma once

#include "customtemplate.h"

#include <QByteArray>
#include <QCoreApplication>

namespace wg {

// Custom report templates as files and as stored in the report items: an XML document of
// our own (docs/report-template.md). A template comes from outside (a file someone sent, a
// damaged record), so the reader accepts only what the format allows and refuses anything
// else with a message that says where it went wrong.
class TemplateXml {
    Q_DECLARE_TR_FUNCTIONS(TemplateXml)
public:
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;

    static QByteArray Write(const CustomTemplate& report);
    // Throws db::RuleError for anything that is not a well-formed template of this version.
    static CustomTemplate Read(const QByteArray& data);
};

} // namespace wg
