/*
 * Checks at compile time that the person and job records keep the lengths and field offsets of
 * stored data. It produces no running code: a layout change in either record, or in a field type
 * they use, shows up as a failed build. A changed field size typically fails at the next field and
 * at those after it.
 */
#include "data/Pers_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(person_record_type) == 858);
// The offsets catch what the total misses: two fields that change places leave the length at 858.
static_assert(offsetof(person_record_type, PersonCode) == 0);
static_assert(offsetof(person_record_type, ControlAcct) == 12);
static_assert(offsetof(person_record_type, Dept) == 22);
static_assert(offsetof(person_record_type, Name) == 32);
static_assert(offsetof(person_record_type, Sex) == 86);
// The single byte of Sex puts Post at the odd offset 87, so these fields follow each other without
// alignment gaps.
static_assert(offsetof(person_record_type, Post) == 87);
static_assert(offsetof(person_record_type, WageType) == 97);
static_assert(offsetof(person_record_type, Location) == 98);
static_assert(offsetof(person_record_type, PersonID) == 255);
static_assert(offsetof(person_record_type, SocialID) == 267);
static_assert(offsetof(person_record_type, DaysWorked) == 278);
static_assert(offsetof(person_record_type, BirthDate) == 282);
static_assert(offsetof(person_record_type, Education) == 286);
static_assert(offsetof(person_record_type, Speciality) == 297);
static_assert(offsetof(person_record_type, StartDate) == 308);
static_assert(offsetof(person_record_type, WIncDate) == 312);
static_assert(offsetof(person_record_type, WYears) == 316);
static_assert(offsetof(person_record_type, MStatus) == 317);
static_assert(offsetof(person_record_type, EndDate) == 318);
static_assert(offsetof(person_record_type, Order) == 322);
static_assert(offsetof(person_record_type, Notes) == 333);
static_assert(offsetof(person_record_type, PensionDate) == 399);
static_assert(offsetof(person_record_type, PostalOrderDate) == 403);
static_assert(offsetof(person_record_type, BankCode) == 407);
static_assert(offsetof(person_record_type, BankAccount) == 417);
static_assert(offsetof(person_record_type, Holiday) == 441);
static_assert(offsetof(person_record_type, Privileges) == 515);
static_assert(offsetof(person_record_type, Alimony) == 523);
static_assert(offsetof(person_record_type, Advance) == 625);
static_assert(offsetof(person_record_type, Wages) == 634);
static_assert(offsetof(person_record_type, PrivSume) == 786);
static_assert(offsetof(person_record_type, PNPD) == 794);
// From 802 to the end at 858 there are 56 bytes.
static_assert(offsetof(person_record_type, Pad256) == 802);

// The job record is checked separately, with its offsets counted from 0 again.
static_assert(sizeof(job_record_type) == 94);
static_assert(offsetof(job_record_type, Code) == 0);
static_assert(offsetof(job_record_type, Name) == 10);
static_assert(offsetof(job_record_type, Category) == 64);
static_assert(offsetof(job_record_type, WageCode) == 75);
// The last field starts at 85, which leaves 9 bytes up to the length of 94.
static_assert(offsetof(job_record_type, Extra) == 85);
