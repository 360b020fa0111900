// Placeholder until the first source lands; keeps the library non-empty.
