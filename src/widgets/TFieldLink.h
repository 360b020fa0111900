#ifndef T_FIELD_LINK_H
#define T_FIELD_LINK_H

#include <mutex>

class TTextControl;

// What a picker knows of the field that opened it. The field clears it when it goes away,
// so that a picker closing later finds no field instead of a dangling one. Read and cleared
// with the field's window locked, and under the link's own mutex as well.
class TFieldLink {
public:
	explicit TFieldLink(TTextControl* field) : fField(field) {}

	TTextControl* Field()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fField;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fField = nullptr;
	}

private:
	std::mutex fLock;
	TTextControl* fField;
};

#endif
