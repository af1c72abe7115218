#pragma once

#include "acftlogsums.h"

#include <QDialog>

namespace wg {

// "Aircraft Time To Date": the airframe and engine hours and cycles an aircraft's log adds
// up to by a day, read-only.
class TdlgACTime : public QDialog {
    Q_OBJECT
public:
    TdlgACTime(const QString& heading, const AcftLogSums& sums, QWidget* parent = nullptr);
};

} // namespace wg
