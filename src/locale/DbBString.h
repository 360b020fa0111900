#ifndef ORV_DB_B_STRING_H
#define ORV_DB_B_STRING_H

#include <string>

#include "SupportDefs.h"

// One entry of the catalogue's string list: a source text and its translation.
class DbBString {
public:
	DbBString();
	DbBString(const char* org, const char* trn);
	DbBString(const DbBString& other);
	DbBString& operator=(const DbBString& other) = default;
	virtual ~DbBString();

	// One diagnostic line: live count, fTrn, source text, translation.
	virtual void Zeigen() const;

	// Number of live entries.
	static int32 Nr;

	std::string orgLab;
	std::string trnLab;
	bool fTrn = false;
};

#endif
