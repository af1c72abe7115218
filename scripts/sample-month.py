#!/usr/bin/env python3
"""Writes the CSV files of a realistic month of operations (November 2026): 5 pilots,
3 aircraft with their inspections, 60 flights in the pilots' logbooks with duty shifts,
per diem trips, check rides and ratings. scripts/sample-reports.sh imports them and
renders every standard report.

    sample-month.py OUTPUT_FOLDER
"""
import csv
import datetime as dt
import os
import random
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rnd = random.Random(2026)
ZONE = 5  # the operator's base: zulu = local + 5 hours
YEAR, MONTH = 2026, 11

def write(table, header, rows):
    with open(os.path.join(out, table + ".csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        w.writerows(rows)

def d(day):
    return day.strftime("%Y-%m-%d")

def ts(moment):
    return moment.strftime("%Y-%m-%d %H:%M:%S")

pilots = [("P001", "Alvarez", "Maria", "2027-03-31", 10), ("P002", "Brennan", "Thomas", "2026-10-31", 10),
          ("P003", "Chen", "Wei", "2026-11-30", 8), ("P004", "Douglas", "Ruth", "2027-06-30", 10),
          ("P005", "O'Neil", "Sean", "2026-09-30", 10)]
write("PILOTS", ["Pilot_No", "Last_Name", "First_Name", "Med_Due_A", "Med_Due_C", "Med_Due_P", "Max24H", "Inactive"],
      [(p, l, f, due, due, "2028-01-31", m, "F") for p, l, f, due, m in pilots])

aircraft = [("A1", "N135WL", "A", "MEL", "BE20", 2, 4210.4, 3890), ("A2", "N297WL", "A", "MEL", "C208", 1, 8120.7, 9012),
            ("A3", "N299WL", "A", "MEL", "PA31", 2, 12001.2, 14020)]
write("AIRCRAFT", ["Acft_No", "Acft_ID", "Category", "Class", "Acft_Type", "No_Engines", "AF_Hrs", "AF_Ldgs", "E1_Hrs",
                   "E1_Cycles", "E2_Hrs", "E2_Cycles", "Hobbs_Hrs", "Status", "Rating_Req"],
      [(n, t, c, k, ty, e, h, l, h - 300, l - 200, h - 410 if e > 1 else "", l - 260 if e > 1 else "", h - 12, 1 if n == "A3" else 0, "F")
       for n, t, c, k, ty, e, h, l in aircraft])

insp = []
items = [("05-10-00", "100 hour inspection", "INS", 100, 0, 0), ("05-20-00", "Annual inspection", "INS", 0, 12, 0),
         ("61-10-00", "Propeller overhaul", "OVH", 2000, 72, 0), ("72-00-00", "Engine hot section", "HSI", 1800, 0, 3000),
         ("34-11-00", "Pitot-static check", "CHK", 0, 24, 0), ("25-60-00", "ELT battery", "R&R", 0, 12, 0)]
n = 0
for acft_no, tail, *_ in aircraft:
    for gama, name, action, freq_h, freq_m, freq_c in items:
        n += 1
        last = dt.date(2026, rnd.randint(1, 10), rnd.randint(1, 28))
        due = (last + dt.timedelta(days=freq_m * 30)) if freq_m else None
        hrs_rem = round(rnd.uniform(-5, freq_h), 1) if freq_h else None
        cyc_rem = rnd.randint(-20, freq_c) if freq_c else None
        insp.append((f"I{n:04d}", acft_no, name, gama, action, d(last), rnd.randint(100, 9000) / 1.0,
                     d(due) if due else "", hrs_rem if hrs_rem is not None else "", cyc_rem if cyc_rem is not None else "",
                     freq_h or "", freq_m or "", "M" if freq_m else ""))
write("ACFTINSP", ["Inspection_ID", "Acft_No", "Comp_Name", "GAMA_Index", "Action", "Insp_Date", "Insp_Hrs", "Insp_Due_Date",
                   "Hrs_Rem", "Cyc_Rem", "Freq_Hrs", "Freq_Int", "Freq_DM"], insp)

ratings = []
rides = []
for i, (p, *_rest) in enumerate(pilots):
    for j, (acft_no, tail, cat, cls, ty, *_r) in enumerate(aircraft):
        if (i + j) % 3 == 2:
            continue
        due = dt.date(2026, 11, 30) + dt.timedelta(days=rnd.choice([-45, -12, 40, 120, 200]))
        ratings.append((f"R{i}{j}", p, ty, cat, cls, d(due - dt.timedelta(days=365)), d(due)))
    for k, desc in enumerate(["135.293(a) written/oral", "135.299 line check", "Recurrent ground training"]):
        due = dt.date(2026, 11, 30) + dt.timedelta(days=rnd.choice([-40, -8, 25, 90, 300]))
        rides.append((f"C{i}{k}", p, k + 1, desc, d(due - dt.timedelta(days=365)), d(due)))
write("RATINGS", ["Rating_No", "Pilot_No", "Type", "Category", "Class", "Check_Date", "Check_Due"], ratings)
write("CHKRIDES", ["ChkRide_No", "Pilot_No", "SeqNo", "Description", "Check_Date", "Check_Due"], rides)

airports = ["KBOS", "KALB", "KBDL", "KPVD", "KPWM", "KBTV", "KMHT", "KACK", "KHYA", "KORH"]
delays = ["", "", "", "", "", "WEA", "ATC", "PAS", "MX"]
types = ["135", "135", "135", "135", "91", "NCT"]
log, shifts, perdiem = [], [], []
entry = 0
shift_no = 0
pd_no = 0
flights_per_pilot = {p[0]: [] for p in pilots}
for f in range(60):
    day = dt.date(YEAR, MONTH, 1 + (f * 30) // 60)
    acft_no, tail = aircraft[f % 3][0], aircraft[f % 3][1]
    pic = pilots[f % 5][0]
    sic = pilots[(f + 2) % 5][0]
    start = dt.datetime.combine(day, dt.time(6 + (f % 4) * 3, rnd.choice([0, 10, 25, 40])))
    if f % 13 == 7:  # a late flight that lands after midnight
        start = dt.datetime.combine(day, dt.time(22, 35))
    block = dt.timedelta(minutes=rnd.randint(38, 190))
    dep, arr = rnd.sample(airports, 2)
    for seat, pilot in (("PIC", pic), ("SIC", sic)):
        entry += 1
        out_z = start + dt.timedelta(hours=ZONE)
        in_z = out_z + block
        night = start.hour >= 19 or start.hour < 6
        ovn = 1 if f % 6 == 5 else 0
        log.append((f"L{entry:05d}", pilot, f"F{f + 1:04d}", acft_no, d(start.date()), rnd.choice(types), dep, arr, -ZONE,
                    start.strftime("%H:%M"), (start + block).strftime("%H:%M"), round(block.seconds / 3600, 1),
                    0 if night else 1, 0 if night else 1, 1 if night else 0, 1 if night else 0,
                    round(rnd.choice([0, 0, 0.3, 0.8]), 1), rnd.choice([0, 0, 1, 2]), rnd.choice([0, 0, 0, 1]),
                    rnd.choice(delays), ts(out_z), ts(in_z), ovn, 105.0 if ovn else "", d(start.date()) if ovn else "", "F", seat))
        flights_per_pilot[pilot].append((start, start + block))
for p, flights in flights_per_pilot.items():
    by_day = {}
    for s, e in flights:
        by_day.setdefault(s.date(), []).append((s, e))
    for day, fl in sorted(by_day.items()):
        on = min(s for s, _ in fl) - dt.timedelta(minutes=60)
        off = max(e for _, e in fl) + dt.timedelta(minutes=30)
        shift_no += 1
        shifts.append((f"S{shift_no:05d}", p, d(on.date()), on.strftime("%H:%M"), d(off.date()), off.strftime("%H:%M"), -ZONE,
                       "FL", ts(on + dt.timedelta(hours=ZONE)), ts(off + dt.timedelta(hours=ZONE))))
        pd_no += 1
        hrs = round((off - on).seconds / 3600, 1)
        rate = 1.41
        perdiem.append((f"D{pd_no:05d}", p, f"F{pd_no:04d}", aircraft[pd_no % 3][0], d(day), "KBOS-" + rnd.choice(airports) + "-KBOS",
                        hrs, 0, rate, 1.66, round(hrs * rate, 2), 105.0 if pd_no % 6 == 0 else 0, 0))
    # a training day and an office day
    for day, kind, h1, h2 in ((dt.date(YEAR, MONTH, 18), "TR", 8, 16), (dt.date(YEAR, MONTH, 25), "OF", 9, 13)):
        shift_no += 1
        on = dt.datetime.combine(day, dt.time(h1))
        off = dt.datetime.combine(day, dt.time(h2))
        shifts.append((f"S{shift_no:05d}", p, d(day), on.strftime("%H:%M"), d(day), off.strftime("%H:%M"), -ZONE, kind,
                       ts(on + dt.timedelta(hours=ZONE)), ts(off + dt.timedelta(hours=ZONE))))
write("PILOTLOG", ["Entry_No", "Pilot_No", "FltLog_No", "Acft_No", "Dep_Date", "Type_Of_Time", "From", "To", "Zone",
                   "Time_Out", "Time_In", "Block_Time", "Day_TO", "Day_Ldg", "Nit_TO", "Nit_Ldg", "IFR_Hrs", "Apch", "Hold",
                   "Delay", "Out_TS", "In_TS", "PD_Overnights", "PD_Ov_Rate", "PD_Trip_Date", "InitializationRecord", "Seat"], log)
write("SHIFTLOG", ["Entry_No", "Pilot_No", "On_Date", "On_Time", "Off_Date", "Off_Time", "Zone", "Type_Of_Duty", "On_Duty",
                   "Off_Duty"], shifts)
write("PDLOG", ["Entry_No", "Pilot_No", "Log_No", "Acft_No", "Trip_Date", "Route", "PD_Dom_Hrs", "PD_Intl_Hrs", "PD_Dom_Rate",
                "PD_Intl_Rate", "PD_Tot_Pay", "PD_Tot_Ov", "PD_Day_Pay"], perdiem)
print(f"{len(log)} logbook entries, {len(shifts)} shifts, {len(perdiem)} per diem trips in {out}")
