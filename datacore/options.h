#pragma once

#include "geodesy.h"

#include <QString>

namespace wg {

class TdmOps;

// The operator's program-wide settings: the in-memory copy of the one OPTIONS record
// that every rule reads, with its defaults.
struct TOptionsRec {
    enum MedicalRow { ATP = 0, Commercial = 1, Private = 2 };

    QString DateFmt;
    QString TimeFmt;
    // Months or days (Med_DM) a medical of class 0..3 is valid for each privilege;
    // 0 = that class gives no such privilege.
    int Medical[3][4];
    QString Med_DM;
    int F135297_Cnt;
    QString F135297_DM;
    int F135297G_Cnt;
    QString F135297G_DM;
    int F135299_Cnt;
    QString F135299_DM;
    int F135293_Cnt;
    QString F135293_DM;
    int TL_Req;
    int TL_Cnt;
    QString TL_DM;
    QString CompanyName, Address1, Address2, Address3, Phone;
    int Zone, ZoneR, ZoneL;
    int IsDaysMin, IsCycMin;
    double IsHrsMin;
    double MaxBlock, MaxDuty, Max7D, Max30D, Max90D, Max365D, MaxM, MaxCQ, Max2Q, MaxYR;
    int MinRest, BlockPct, MinRestHrs;
    DistanceUnit DistUnits;
    int DBIdleMins, APIdleMins;
    int VOT_Cnt;
    QString VOT_DM;
    QString LogFormTemplate;
    double PD_Ov_Std, PD_Ov_High, PD_HRate_Dom, PD_HRate_Intl, PD_Day_Rate;
    int RoundingFactor;
    bool PresetFuelPurchasedToZero;
};

// The process-wide copy.
TOptionsRec& Options();

void InitOptions();
// Defaults, then every stored value that is set; "[2000] Error reading OPTIONS file."
// when the table cannot be read. Applies the formats and the rounding.
void LoadOptions(TdmOps& ops);
// Applies the copy and stores it (creating the record on the first save); a record
// locked elsewhere stores nothing; "[2001] Error writing OPTIONS file." on errors.
void SaveOptions(TdmOps& ops);
// The formats of every date and time display, the table store's date format, the
// rounding threshold and the idle minutes of the module.
void ApplyOptions(TdmOps& ops);

} // namespace wg
