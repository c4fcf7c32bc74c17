EXECUTE BLOCK (P VARCHAR(20) = :"P x") AS
DECLARE S VARCHAR(20) = 'as :p';
BEGIN
  /* AS :q */ S = :P || q'{it's :r}';
END