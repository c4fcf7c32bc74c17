create procedure p (a integer) returns (b integer) as
begin
  b = :a * 2; -- a PSQL variable
  suspend;
end