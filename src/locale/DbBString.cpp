/*
 * The constructors and the destructor keep Nr at the number of live entries, so copying is written
 * out by hand to count too; assignment creates nothing and leaves Nr alone.
 */
#include "DbBString.h"

#include "Diagnostics.h"

int32 DbBString::Nr = 0;

DbBString::DbBString()
	:
	orgLab("---"),
	trnLab("n/a")
{
	Nr++;
}

DbBString::DbBString(const char* org, const char* trn)
	:
	orgLab(org != nullptr ? org : ""),
	trnLab(trn != nullptr ? trn : "")
{
	Nr++;
}

DbBString::DbBString(const DbBString& other)
	:
	orgLab(other.orgLab),
	trnLab(other.trnLab),
	fTrn(other.fTrn)
{
	Nr++;
}

DbBString::~DbBString()
{
	Nr--;
}

void
DbBString::Zeigen() const
{
	diag_printf("%4ld|(%d) '%s' (%s)\n", long(Nr), fTrn ? 1 : 0, orgLab.c_str(), trnLab.c_str());
}
