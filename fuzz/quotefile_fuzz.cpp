// Quote files of the outside quoting program: any bytes listed by title, each quote's route read
// and its airports matched against a list, as the quote window does.

#include "fuzzinput.h"

#include "flights/quotefile.h"

#include <QSet>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QSet<QString> listed{QStringLiteral("KBOS"), QStringLiteral("KJFK"), QStringLiteral("CYYZ"),
                                      QStringLiteral("EGLL"), QStringLiteral("PHNL")};
    const QuoteFile file(fuzz::writeInput(QStringLiteral("Quotefil.eqf"), data, size));
    if (!file.readable())
        return 0;
    const QList<QuoteTitle> titles = file.titles();
    for (const QuoteTitle& quote : titles)
        for (const QString& id : file.airports(quote.record))
            MatchQuoteAirport(id, [](const QString& candidate) { return listed.contains(candidate); });
    // A record past the last one, or before the first, reads as no route.
    file.airports(int(titles.size()));
    file.airports(-1);
    return 0;
}
