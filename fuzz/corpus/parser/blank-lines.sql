

   
	
;;  ;
-- only comments
/* and */
