execute block (s varchar(10) = q'{it's)}', p integer = :v)
returns (r integer)
as
begin
  r = :p;
  suspend;
end