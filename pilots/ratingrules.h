#pragma once

#include <QObject>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The next 135.293 check of a rating: the interval after the earliest of its four last
// check dates, none while any of them is missing.
void Calc293Due(db::Table& ratings);

// The rules of the module's ratings: new ratings only through tblRatingsInsert, for the
// current pilot, with the 293 interval of the options; Check_Due follows its inputs.
class RatingRules : public QObject {
    Q_OBJECT
public:
    explicit RatingRules(TdmOps& ops);

    void tblRatingsInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
