-- Account id 1 owns the shared catalogue: the schema itself keeps it out of
-- the ids that registrations get, which start at 2.  A table that already
-- holds higher ids keeps counting from them (the counter never goes back).
ALTER TABLE uzytkownicy AUTO_INCREMENT = 2;
