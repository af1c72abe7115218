// Report templates (.rtm files, the report items' stored templates): any bytes read as a
// template, saved and read again as the designer does, and its query built as a run builds it.

#include "fuzzinput.h"

#include "datacore/options.h"
#include "platform/db/dberror.h"
#include "reports/customquery.h"
#include "reports/reportsqlcheck.h"
#include "reports/templatexml.h"

#include <exception>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    InitOptions(); // the date format that search values are read in
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CustomTemplate report;
    try {
        report = TemplateXml::Read(fuzz::bytes(data, size));
    } catch (const std::exception&) {
        return 0; // refused with its reason and line
    }
    // What the designer saves of a template it read must read again; numbers are written to
    // eight digits, so from the first save on the template stays as it is.
    CustomTemplate saved;
    try {
        saved = TemplateXml::Read(TemplateXml::Write(report));
        if (!(TemplateXml::Read(TemplateXml::Write(saved)) == saved))
            fuzz::finding(QStringLiteral("a saved template reads back changed"));
    } catch (const db::RuleError& e) {
        fuzz::finding(QStringLiteral("a template read and saved is refused: %1").arg(e.message()));
    }
    try {
        // The dictionary's tables as the program folder holds them, without the folder.
        static const ReportSqlCheck check({QStringLiteral("PILOTS"), QStringLiteral("PILOTLOG"), QStringLiteral("AIRCRAFT"),
                                           QStringLiteral("FLIGHT"), QStringLiteral("FLTLEG")});
        const CustomQueryText query = CustomQuery::Build(report.query);
        check.require(query.sql, query.params.size());
    } catch (const std::exception&) {
        // a search value that does not read, or typed SQL that is not one SELECT
    }
    return 0;
}
