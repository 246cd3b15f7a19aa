// democlient: writes the sample client demo.gd6 into the program folder.
//   democlient <program folder>
// A guardianship of an elderly incompetent adult, as a user would have entered it: the
// General Information page, ten next of kin, copies of the continuation forms, a few dozen
// rows in each worksheet and a few calculated fields typed over. The recalculation runs
// once before writing, as a save from the program would leave it; any report it makes
// stops the build, since a sample that shows an error on opening would teach the wrong thing.
#include "answers/answer_store.h"
#include "calc/numeric.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "worksheets/worksheet_grid.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using tlw::TAnswer;
using tlw::Worksheets;

namespace {

// Puts the arguments in the store's (page, copy, field) order; copy 0 is the first copy of a page.
void Set(TAnswer& s, int page, int field, const std::string& text, int copy = 0) {
    s.Set(page, copy, field, text);
}

// A calculated field the user typed over: the pass keeps it.
void Override(TAnswer& s, int page, int field, const std::string& text, int copy = 0) {
    s.Set(page, copy, field, text);
    // The flag is set for one page, copy and field, so typing over a field on copy 1 leaves the
    // same field on copy 0 to be calculated.
    s.SetOvRide(page, copy, field, true);
}

// Fills page 1 in the order the entries are grouped on the form rather than in field order; for
// example, field 8 holds the guardian's relation to the ward, field 46 the guardian's email, and
// skipped indices such as 36 stay empty.
void GeneralInformation(TAnswer& s) {
    const int gi = 1;
    Set(s, gi, 0, "Delaware");
    Set(s, gi, 1, "Eleanor Margaret Whitcombe");
    Set(s, gi, 2, "Hon. Raymond T. Albescu");
    Set(s, gi, 3, "an alleged incompetent");
    Set(s, gi, 4, "2026 GA 0147");
    // The applicant is the son who asks to be appointed.
    Set(s, gi, 5, "Thomas James Whitcombe");
    Set(s, gi, 6, "418 Larchmont Drive");
    Set(s, gi, 7, "Powell");
    Set(s, gi, 9, "OH");
    Set(s, gi, 10, "43065");
    Set(s, gi, 11, "(614) 555-0142");
    Set(s, gi, 12, "son");
    Set(s, gi, 13, "tjwhitcombe@example.com");
    // The ward.
    Set(s, gi, 14, "Eleanor Margaret Whitcombe");
    Set(s, gi, 15, "27 Old Mill Road");
    Set(s, gi, 16, "Delaware");
    Set(s, gi, 17, "Delaware");
    Set(s, gi, 18, "OH");
    Set(s, gi, 19, "43015");
    Set(s, gi, 20, "(740) 555-0188");
    Set(s, gi, 21, "84");
    Set(s, gi, 22, "4/17/1942");
    // The guardian.
    Set(s, gi, 8, "son");
    Set(s, gi, 23, "Thomas James Whitcombe");
    Set(s, gi, 24, "418 Larchmont Drive");
    Set(s, gi, 25, "Powell");
    Set(s, gi, 26, "OH");
    Set(s, gi, 27, "43065");
    Set(s, gi, 28, "(614) 555-0142");
    Set(s, gi, 46, "tjwhitcombe@example.com");
    // The attorney.
    Set(s, gi, 29, "Patricia L. Okafor");
    Set(s, gi, 30, "50 West Winter Street, Suite 300");
    Set(s, gi, 31, "Delaware");
    Set(s, gi, 32, "OH");
    Set(s, gi, 33, "43015");
    Set(s, gi, 34, "(740) 555-0120");
    Set(s, gi, 35, "0081234");
    // An incompetent adult; not limited; of the person and estate; indefinite.
    Set(s, gi, 42, "X");
    Set(s, gi, 37, "X");
    Set(s, gi, 38, "X");
    Set(s, gi, 43, "X");
}

// One next-of-kin row; age is filled only for the two minors, and waived becomes an "X" in the
// waiver field.
struct Kin {
    const char *name, *relation, *age, *street, *city;
    bool waived;
};

void NextOfKin(TAnswer& s) {
    static const Kin kin[10] = {
        {"Thomas James Whitcombe", "son", "", "418 Larchmont Drive", "Powell, OH 43065", true},
        {"Margaret Whitcombe Ruiz", "daughter", "", "1290 Alder Court", "Westerville, OH 43081", true},
        {"Daniel Arthur Whitcombe", "son", "", "77 Harbor View Lane", "Sandusky, OH 44870", false},
        {"Catherine Whitcombe Bell", "daughter", "", "3105 Canyon Road", "Santa Fe, NM 87501", false},
        {"Samuel Whitcombe Bell", "grandson", "16", "3105 Canyon Road", "Santa Fe, NM 87501", false},
        {"Harold Peter Linden", "brother", "", "9 Birchwood Terrace", "Marion, OH 43302", true},
        {"Ruth Linden Abernathy", "sister", "", "640 South Sandusky Street", "Delaware, OH 43015", false},
        {"Joseph Whitcombe Ruiz", "grandson", "", "1290 Alder Court", "Westerville, OH 43081", false},
        {"Anna Claire Ruiz", "granddaughter", "15", "1290 Alder Court", "Westerville, OH 43081", false},
        {"Walter Edmund Whitcombe", "brother-in-law", "", "22 Quarry Street", "Mount Vernon, OH 43050",
         false},
    };
    // Each person takes six consecutive fields from 5: person k fills 5+6k to 10+6k, so the first
    // uses 5 to 10 and the tenth uses 59 to 64, and the date goes in 66 after them.
    for (int k = 0; k < 10; ++k) {
        Set(s, 2, 5 + 6 * k, kin[k].name);
        Set(s, 2, 6 + 6 * k, kin[k].relation);
        Set(s, 2, 7 + 6 * k, kin[k].age);
        Set(s, 2, 8 + 6 * k, kin[k].street);
        Set(s, 2, 9 + 6 * k, kin[k].city);
        // A person who did not waive gets an explicit empty text, so all six fields of every row
        // are written.
        Set(s, 2, 10 + 6 * k, kin[k].waived ? "X" : "");
    }
    Set(s, 2, 66, "2/9/2026");
}

// The forms the user filled in, with a few of their calculated fields typed over.
void Forms(TAnswer& s) {
    // 15.01 hearing set; 15.1 two copies of the waiver, the second signed by others.
    Set(s, 3, 8, "March 12, 2026");
    Set(s, 3, 9, "9:30 a.m.");
    Set(s, 3, 10, "Courtroom 2, Probate Court");
    Set(s, 3, 11, "Janet R. Osei");
    Set(s, 3, 12, "2/11/2026");
    // Page 4 gets two copies; its fields are then written with copy index 0 and then 1, and each
    // copy keeps its own values, so the hearing date goes in twice.
    s.PgCt(4) = 2;
    Set(s, 4, 4, "March 12, 2026");
    Set(s, 4, 4, "March 12, 2026", 1);
    // Only the second copy's signer fields are typed over; the first copy's fields 5 and 6 stay
    // calculated.
    Override(s, 4, 5, "Gloria Fenwick (neighbor and friend)", 1);
    Override(s, 4, 6, "Rev. Matthew O. Dunleavy", 1);
    // Bond, letters.
    Set(s, 6, 4, "250000.00");
    Set(s, 6, 5, "Thomas James Whitcombe");
    Set(s, 6, 6, "Buckeye Fidelity and Surety Company");
    Set(s, 6, 7, "200 East Broad Street, Columbus, OH 43215");
    Set(s, 6, 11, "X");
    Set(s, 6, 10, "3/12/2026");
    Set(s, 7, 12, "3/12/2026");
    Set(s, 7, 13, "250000.00");
    Set(s, 7, 14, "3/13/2026");
    Set(s, 7, 18, "Linda M. Carvalho");
    // 15.6: two releases of funds.
    s.PgCt(10) = 2;
    Set(s, 10, 4, "To pay the ward's first three months at Willow Creek Assisted Living.");
    Set(s, 10, 5, "14700.00");
    Set(s, 10, 6, "Delaware County Savings Bank");
    Set(s, 10, 7, "xxxx-4471");
    Set(s, 10, 8, "Willow Creek Assisted Living");
    Set(s, 10, 9, "86512.40");
    Set(s, 10, 10, "4/2/2026");
    Set(s, 10, 4, "To replace the roof of the ward's residence before its sale.", 1);
    Set(s, 10, 5, "11250.00", 1);
    Set(s, 10, 6, "Delaware County Savings Bank", 1);
    Set(s, 10, 7, "xxxx-4471", 1);
    Set(s, 10, 8, "Olentangy Roofing Co.", 1);
    // The balance after the second release is the first copy's 86512.40 less its 14700.00
    // released, 71812.40.
    Set(s, 10, 9, "71812.40", 1);
    Set(s, 10, 10, "6/15/2026", 1);
    // 15.7: one application to spend.
    s.PgCt(11) = 1;
    Set(s, 11, 15, "each month");
    Set(s, 11, 7, "4900.00");
    Set(s, 11, 9, "350.00");
    Set(s, 11, 6, "The ward's care at the assisted living residence and her medication.");
    // 41880.00 is the yearly income, 22680 from social security plus 19200 from the pension; these
    // are the amounts of the last two inventory rows in Worksheet.
    Set(s, 11, 13, "41880.00");
    Set(s, 11, 14, "social security and a teacher's pension");
    Set(s, 11, 16, "412300.00");
    Set(s, 11, 18, "4/2/2026");
    // 15.8: the first account, from the property on hand at the appointment.
    Set(s, 12, 4, "First");
    Set(s, 12, 7, "3/13/2026");
    Set(s, 12, 8, "3/12/2027");
    // 592853.17 is the sum of the inventory's residence 238000, farm land 212000, checking
    // 86512.40, savings 21340.77 and certificate 35000; the car, household goods, jewelry, bonds
    // and insurance are not counted in it.
    Set(s, 12, 10, "592853.17");
    // 15.8 sign-off; 15.85: one restricted account.
    Set(s, 13, 52, "3/30/2027");
    // A single copy of the restricted-account page.
    s.PgCt(15) = 1;
    Set(s, 15, 4, "Delaware County Savings Bank");
    Set(s, 15, 5, "1 North Sandusky Street, Delaware, OH 43015");
    Set(s, 15, 6, "xxxx-9902");
    Set(s, 15, 7, "certificate of deposit");
    Set(s, 15, 9, "50000.00");
    Set(s, 15, 10, "4/20/2026");
    Set(s, 15, 11, "X");
    // 17.0 to 17.8.
    Set(s, 26, 8, "Riverside Methodist Hospital, 3535 Olentangy River Road, Columbus");
    Set(s, 26, 5, "none (widowed)");
    Set(s, 26, 15,
        "The proposed ward has advanced dementia. Since the fall of 2025 she has been unable to manage "
        "her medication, her bills or her home, and she has twice left the house at night and been found "
        "by the police.");
    Set(s, 26, 16, "X");
    // The same 41880.00 yearly income as on page 11.
    Set(s, 26, 14, "41880.00");
    Set(s, 27, 19, "X");
    Set(s, 27, 4, "durable power of attorney; none was signed");
    Set(s, 27, 5, "The proposed ward can no longer understand or sign a power of attorney.");
    Set(s, 27, 6, "250000.00");
    Set(s, 27, 8, "X");
    Set(s, 27, 7, "2/9/2026");
    Set(s, 28, 4, "X");
    Set(s, 28, 5, "Dr. Miriam K. Hollings, geriatric psychiatrist");
    Set(s, 28, 6, "2/3/2026");
    Set(s, 28, 7, "one hour");
    Set(s, 28, 8, "Riverside Methodist Hospital, Columbus, Ohio");
    Set(s, 28, 9, "Major neurocognitive disorder (Alzheimer type), moderate to severe.");
    Set(s, 49, 1, "Miriam K. Hollings, M.D.");
    Set(s, 49, 2, "physician, geriatric psychiatry");
    Set(s, 49, 6, "2/4/2026");
    Set(s, 38, 5, "2/20/2026");
    Set(s, 38, 7, "Riverside Methodist Hospital, room 512");
    Set(s, 38, 8, "X");
    Set(s, 38, 9, "X");
    Override(s, 38, 6, "Riverside Methodist Hospital, 3535 Olentangy River Road, Columbus, OH");
    Set(s, 55, 1, "Janet R. Osei");
    Set(s, 55, 3, "A guardian of the person and estate should be appointed; the son is suitable.");
    Set(s, 35, 5, "3/12/2026");
    Set(s, 35, 6, "X");
    Set(s, 35, 7, "X");
    Set(s, 35, 8, "250000.00");
    Set(s, 35, 16, "3/12/2026");
    // Notices: one to the ward, enough copies for the ten next of kin on 17.4.
    s.PgCt(33) = 4;
    // The hearing details and the mailing entries on page 34 are written alike on copies 0 to 3.
    for (int c = 0; c < 4; ++c) {
        Set(s, 33, 17, "March 12, 2026", c);
        Set(s, 33, 18, "9:30 a.m.", c);
        Set(s, 33, 19, "Courtroom 2, 88 North Sandusky Street, Delaware", c);
        Set(s, 33, 24, "Linda M. Carvalho", c);
        Set(s, 33, 25, "2/11/2026", c);
        Set(s, 34, 1, "2/14/2026", c);
        Set(s, 34, 3, "certified mail", c);
        Set(s, 34, 29, "12.00", c);
        Set(s, 34, 31, "9.85", c);
        Set(s, 34, 32, "3", c);
    }
    // A next of kin's address typed over on the second copy.
    Override(s, 33, 7, "c/o Ruth Abernathy, 640 S. Sandusky St., Delaware, OH 43015", 1);
    Set(s, 31, 9, "March 12, 2026");
    Set(s, 31, 10, "9:30 a.m.");
    Set(s, 31, 11, "Courtroom 2, 88 North Sandusky Street, Delaware");
    // The annual registration, two years.
    s.PgCt(61) = 2;
    Set(s, 61, 4, "2026");
    Set(s, 61, 6, "0");
    Set(s, 61, 7, "X");
    Set(s, 61, 4, "2027", 1);
    Set(s, 61, 6, "0", 1);
    // Guardian fees and the attorney's application.
    Set(s, 45, 41, "3/13/2026 to 3/12/2027");
    Set(s, 46, 9, "1/15/2026 to 3/13/2026");
    Set(s, 46, 21, "X");
    // The first year: the guardian's report, the move to assisted living, the education,
    // the plans for the coming year and the fee received.
    Set(s, 36, 4, "X");
    Set(s, 36, 6, "3/13/2026");
    Set(s, 36, 7, "3/12/2027");
    Set(s, 36, 8, "assisted living residence");
    Set(s, 36, 9, "Willow Creek Assisted Living");
    Set(s, 37, 0, "3/7/2027");
    Set(s, 37, 1, "twice a week");
    Set(s, 37, 4, "Dr. Miriam K. Hollings");
    Set(s, 37, 2, "Her memory has declined further, but she is calm, eats well and takes part in the "
                  "residence's music and garden groups.");
    Set(s, 37, 6, "X");
    Set(s, 37, 8, "3/30/2027");
    Set(s, 58, 4, "X");
    Set(s, 58, 5, "5/14/2026");
    Set(s, 58, 8, "Delaware County Probate Court guardian education program");
    Set(s, 58, 9, "5/20/2026");
    // The ward's former address, typed over in place of the calculated value.
    Override(s, 59, 6, "27 Old Mill Road, Delaware, OH 43015");
    Set(s, 59, 7, "Willow Creek Assisted Living, 1400 London Road, Delaware, OH 43015");
    Set(s, 59, 9, "(740) 555-0300");
    Set(s, 59, 12, "Willow Creek Assisted Living");
    Set(s, 59, 10, "4/1/2026");
    Set(s, 59, 11, "She can no longer live alone safely; the residence gives round-the-clock care.");
    Set(s, 59, 13, "4/3/2026");
    Set(s, 60, 4, "X");
    Set(s, 60, 6, "Willow Creek Assisted Living, 1400 London Road, Delaware, OH 43015");
    Set(s, 60, 8, "4/9/2026");
    Set(s, 63, 4, "Willow Creek Assisted Living, where she has her own room and staff day and night.");
    Set(s, 63, 5, "Quarterly visits with Dr. Hollings; dental cleaning twice a year; new hearing aids.");
    Set(s, 63, 6, "Music and garden groups at the residence; Sunday visits from the family.");
    Set(s, 63, 7, "Keep her settled and safe; walk daily with help.");
    Set(s, 64, 5, "The guardian visits twice a week and calls on the other days.");
    Set(s, 64, 6, "3/30/2027");
    Set(s, 65, 4, "3/13/2027 to 3/12/2028");
    Set(s, 65, 5, "48480.00");
    Set(s, 65, 6, "63400.00");
    Set(s, 65, 7, "Checking for monthly bills; savings and the certificate renewed at the best rate.");
    Set(s, 65, 8, "Sell the residence at 27 Old Mill Road, with the Court's approval, to pay for her care.");
    Set(s, 65, 9, "3/30/2027");
    // The fee received during the first year, paid on the date in field 5.
    Set(s, 68, 4, "1500.00");
    Set(s, 68, 5, "4/2/2027");
    Set(s, 68, 6, "3/30/2027");
    Set(s, 68, 7, "3/13/2026 to 3/12/2027");
    Set(s, 68, 8, "4/3/2027");
    Set(s, 70, 8, "Delaware County Savings Bank");
    Set(s, 70, 9, "3/16/2026");
    Set(s, 70, 10, "Statements of the checking and savings accounts; the safe deposit box key.");
    // The judge signs one entry under another name while sitting by assignment.
    Override(s, 35, 17, "Hon. Carla J. Whitfield, sitting by assignment");
}

// Worksheet rows in the stored cell formats: amounts "$1,234.56", hours "1.50".
void Worksheet(Worksheets& w) {
    // One inventory row: each of inv, acct and app sends the row to form 15.5, 15.8 or 17.0, with
    // the matching category number for that form; a form the row is not sent to keeps category 0.
    struct Asset {
        const char *date, *what;
        double amount;
        bool inv, acct, app;
        int catInv, catAcct, catApp;
    };
    static const Asset assets[] = {
        {"3/13/26", "Residence, 27 Old Mill Road, Delaware | parcel 519-432-01-007", 238000, true, false, true, 2, 0, 2},
        {"3/13/26", "Delaware County Savings Bank, checking xxxx-4471", 86512.40, true, false, true, 1, 0, 1},
        {"3/13/26", "Delaware County Savings Bank, savings xxxx-4480", 21340.77, true, false, true, 1, 0, 1},
        {"3/13/26", "Heartland Credit Union, certificate xxxx-2210", 35000, true, false, true, 1, 0, 1},
        {"3/13/26", "Buick LeSabre 2009, VIN ending 4417", 3200, true, false, true, 1, 0, 1},
        {"3/13/26", "Household goods and furniture", 4500, true, false, true, 1, 0, 1},
        {"3/13/26", "Jewelry: wedding set, pearl necklace, wristwatch", 2650, true, false, true, 1, 0, 1},
        {"3/13/26", "Series EE savings bonds (12)", 6120, true, false, true, 1, 0, 1},
        {"3/13/26", "Lakeshore Mutual life insurance, cash value", 9870, true, false, true, 1, 0, 1},
        {"3/13/26", "Farm land, 40 acres, Brown Township | leased to R. Kessler", 212000, true, false, true, 2, 0, 2},
        {"3/13/26", "Farm lease rent, yearly", 6400, true, false, true, 3, 0, 3},
        {"3/13/26", "Social security, yearly", 22680, true, false, true, 4, 0, 4},
        {"3/13/26", "State teachers' pension, yearly", 19200, true, false, true, 4, 0, 4},
    };
    for (const Asset& a : assets) {
        // The row is sized to kColumns, so every column exists and any column left unset is an
        // empty text.
        std::vector<std::string> r(tlw::asset::kColumns);
        r[tlw::asset::Date] = a.date;
        r[tlw::asset::Description] = a.what;
        r[tlw::asset::Form15_5] = a.inv ? "X" : "";
        r[tlw::asset::Form15_8] = a.acct ? "X" : "";
        r[tlw::asset::Form17_0] = a.app ? "X" : "";
        std::string sendTo;
        // SendTo lists the forms in the order 15.5, 15.8, 17.0, joined by ", ": a row with inv and
        // app set gives "15.5, 17.0".
        for (auto [on, form] : {std::pair<bool, const char*>{a.inv, "15.5"}, {a.acct, "15.8"}, {a.app, "17.0"}})
            if (on) sendTo += (sendTo.empty() ? "" : ", ") + std::string(form);
        r[tlw::asset::SendTo] = sendTo;
        // Amounts are stored already formatted as dollars, the cell format the comment above
        // Worksheet gives.
        r[tlw::asset::Amount] = tlw::FormatDollar(a.amount);
        r[tlw::asset::Category15_5] = std::to_string(a.catInv);
        r[tlw::asset::Category15_8] = std::to_string(a.catAcct);
        // Asset has no flag for forms 16.0 and 20.0, so both categories are always "0".
        r[tlw::asset::Category16_0] = "0";
        r[tlw::asset::Category17_0] = std::to_string(a.catApp);
        r[tlw::asset::Category20_0] = "0";
        w.ASchedList.AppendRow(r);
    }
    // A year of receipts for the account: pension and social security each month, rent.
    for (int m = 4; m <= 12; ++m) {
        const std::string d = std::to_string(m) + "/3/26";
        for (auto [what, amount] : {std::pair<const char*, double>{"Social security deposit", 1890},
                                    {"Teachers' pension deposit", 1600}}) {
            // Receipts go only to form 15.8, in category 1; the holdings at the end of the account
            // use category 2.
            std::vector<std::string> r(tlw::asset::kColumns);
            r[tlw::asset::Date] = d;
            r[tlw::asset::Description] = what;
            r[tlw::asset::Form15_8] = "X";
            r[tlw::asset::SendTo] = "15.8";
            r[tlw::asset::Amount] = tlw::FormatDollar(amount);
            r[tlw::asset::Category15_5] = "0";
            r[tlw::asset::Category15_8] = "1";
            r[tlw::asset::Category16_0] = "0";
            r[tlw::asset::Category17_0] = "0";
            r[tlw::asset::Category20_0] = "0";
            w.ASchedList.AppendRow(r);
        }
    }
    {
        std::vector<std::string> r(tlw::asset::kColumns);
        r[tlw::asset::Date] = "11/15/26";
        r[tlw::asset::Description] = "Farm lease rent, R. Kessler | 2026 crop year";
        r[tlw::asset::Form15_8] = "X";
        r[tlw::asset::SendTo] = "15.8";
        r[tlw::asset::Amount] = tlw::FormatDollar(6400);
        r[tlw::asset::Category15_8] = "1";
        // The same zero categories as the loop above, set by column index; the cast turns the int
        // index into a vector subscript.
        for (int c : {tlw::asset::Category15_5, tlw::asset::Category16_0, tlw::asset::Category17_0,
                      tlw::asset::Category20_0})
            r[static_cast<size_t>(c)] = "0";
        w.ASchedList.AppendRow(r);
    }

    // What is on hand at the end of the account, listed on its second page; the values add
    // up to the balance: brought forward, plus receipts, less disbursements.
    for (auto [what, amount] : {std::pair<const char*, double>{"Residence, 27 Old Mill Road, Delaware", 238000},
                                {"Farm land, 40 acres, Brown Township", 212000},
                                {"Delaware County Savings Bank, checking xxxx-4471", 57499.37},
                                {"Delaware County Savings Bank, savings xxxx-4480", 21340.77},
                                {"Heartland Credit Union, certificate xxxx-2210", 35000}}) {
        // The five holdings add up to 563840.14, which is 592853.17 brought forward plus 37810.00
        // of receipts less 66823.03 of disbursements; the checking's 57499.37 is its opening
        // 86512.40 plus the receipts less the disbursements, and the other holdings are unchanged.
        std::vector<std::string> r(tlw::asset::kColumns);
        r[tlw::asset::Date] = "3/12/27";
        r[tlw::asset::Description] = what;
        r[tlw::asset::Form15_8] = "X";
        r[tlw::asset::SendTo] = "15.8";
        r[tlw::asset::Amount] = tlw::FormatDollar(amount);
        r[tlw::asset::Category15_8] = "2";
        for (int c : {tlw::asset::Category15_5, tlw::asset::Category16_0, tlw::asset::Category17_0,
                      tlw::asset::Category20_0})
            r[static_cast<size_t>(c)] = "0";
        w.ASchedList.AppendRow(r);
    }

    // Expenses of the year, sent to the account.
    int voucher = 101;
    // Nine months of care at 4900.00 and medication at 212.35 add up to 46011.15.
    for (int m = 4; m <= 12; ++m) {
        const std::string d = std::to_string(m) + "/5/26";
        for (auto [what, amount] :
             {std::pair<const char*, double>{"Willow Creek Assisted Living, monthly care", 4900},
              {"Delaware Pharmacy, medication", 212.35}}) {
            // Expense rows fill only date, description, voucher, amount and the 15.8 mark; every
            // other column stays empty.
            std::vector<std::string> r(tlw::expense::kColumns);
            r[tlw::expense::Date] = d;
            r[tlw::expense::Description] = what;
            r[tlw::expense::Voucher] = std::to_string(voucher++);
            r[tlw::expense::Amount] = tlw::FormatDollar(amount);
            r[tlw::expense::Form15_8] = "X";
            w.ESchedList.AppendRow(r);
        }
    }
    // These six payments add up to 20811.88; with the monthly rows they make the 66823.03 of
    // disbursements.
    for (auto [date, what, amount] :
         {std::tuple<const char*, const char*, double>{"4/20/26", "Buckeye Fidelity and Surety, bond premium", 875},
          {"5/2/26", "Delaware County Treasurer, real estate tax | first half 2026", 2318.44},
          {"6/20/26", "Olentangy Roofing Co., roof of the residence", 11250},
          {"7/8/26", "Hearing aids, Central Ohio Audiology", 3400},
          {"9/14/26", "Dr. Miriam K. Hollings, evaluation", 650},
          {"11/2/26", "Delaware County Treasurer, real estate tax | second half 2026", 2318.44}}) {
        std::vector<std::string> r(tlw::expense::kColumns);
        r[tlw::expense::Date] = date;
        r[tlw::expense::Description] = what;
        r[tlw::expense::Voucher] = std::to_string(voucher++);
        r[tlw::expense::Amount] = tlw::FormatDollar(amount);
        r[tlw::expense::Form15_8] = "X";
        w.ESchedList.AppendRow(r);
    }

    // The attorney's time.
    static const std::tuple<const char*, const char*, double, double> time[] = {
        {"1/15/26", "First conference with Thomas Whitcombe", 1.5, 225},
        {"1/20/26", "Review medical records | call with Dr. Hollings", 1.0, 225},
        {"1/28/26", "Prepare application and next of kin", 2.25, 225},
        {"2/3/26", "Prepare statement of expert evaluation for the examiner", 0.75, 225},
        {"2/9/26", "Meet client; sign application", 1.0, 225},
        {"2/10/26", "File application; obtain hearing date", 0.5, 225},
        {"2/11/26", "Prepare notices to next of kin (four copies)", 1.25, 225},
        {"2/12/26", "Paralegal: mail notices by certified mail", 1.0, 95},
        {"2/18/26", "Call with investigator Osei", 0.5, 225},
        {"2/24/26", "Paralegal: collect waivers", 1.5, 95},
        {"3/2/26", "Prepare bond application with surety", 1.0, 225},
        {"3/9/26", "Prepare client for hearing", 1.0, 225},
        {"3/12/26", "Attend hearing", 2.0, 225},
        {"3/13/26", "Obtain letters; file oath and bond", 0.75, 225},
        {"3/20/26", "Prepare inventory from bank statements", 2.5, 225},
        {"3/24/26", "Paralegal: collect appraisals", 1.25, 95},
        {"4/1/26", "Prepare application to release funds", 1.0, 225},
        {"4/2/26", "Prepare application to spend for care", 1.0, 225},
        {"4/20/26", "Restricted account with the bank", 0.5, 225},
        {"6/12/26", "Second release: roof of the residence", 1.0, 225},
        {"9/10/26", "Annual plan for the person and the estate", 1.5, 225},
        {"12/15/26", "Paralegal: organize receipts for the account", 2.0, 95},
        {"3/20/27", "Prepare first account", 3.0, 225},
        {"3/30/27", "Review account with guardian; sign", 1.0, 225},
    };
    // Hours are stored in the hours format ("1.50") and the rate as dollars; the paralegal rows
    // use the 95 rate and all others 225.
    for (const auto& [date, what, hours, rate] : time) {
        std::vector<std::string> r(tlw::timesheet::kColumns);
        r[tlw::timesheet::Date] = date;
        r[tlw::timesheet::Description] = what;
        r[tlw::timesheet::Time] = tlw::FormatHours(hours);
        r[tlw::timesheet::Rate] = tlw::FormatDollar(rate);
        w.TSchedList.AppendRow(r);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: democlient <program folder>\n";
        return 2;
    }
    std::vector<std::string> reports;
    // The handler is installed before anything is filled or calculated, so every report made while
    // building or recalculating is collected as one line instead of being shown.
    tlw::SetErrorHandler([&](const tlw::ErrorReport& r) { reports.push_back(r.OneLine()); });
    try {
        TAnswer store;
        Worksheets sheets;
        GeneralInformation(store);
        NextOfKin(store);
        Forms(store);
        Worksheet(sheets);
        // Run once after all pages and worksheets are filled, as a save from the program would.
        tlw::Calculate(store, sheets);
        if (!reports.empty()) {
            for (const std::string& r : reports)
                std::cerr << "democlient: the sample client reports " << r << "\n";
            // Exits with status 1 and writes no file.
            return 1;
        }
        // The file's bytes are produced before the output is opened, so an exception here leaves
        // any existing demo.gd6 untouched.
        const std::string bytes = tlw::WriteClientFile(store, sheets);
        const fs::path path = fs::path(argv[1]) / "demo.gd6";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Checks the stream after writing, so both a failed open and a failed write throw and end
        // in the catch below with status 1.
        if (!out) throw std::runtime_error("cannot write " + path.string());
    } catch (const std::exception& e) {
        std::cerr << "democlient: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
