// The layout export table: one line per layout unit, export name -> unit.
// Included by LayoutExports.cpp only. Names are exact and case-sensitive.

// Remittance writers.
REMESSA(ex_gera_remessa_cobranca_athena, U_GeraRemessaCobrancaAthena)
REMESSA(ex_gera_remessa_cobranca_bradesco, U_GeraRemessaCobrancaBradesco)
REMESSA(ex_gera_remessa_cobranca_bradesco_sacador, U_GeraRemessaCobrancaBradescoSacador)

// Return readers: RETORNO(ex_importa_retorno_cobranca_<layout>, U_ImportaRetornoCobranca<Layout>)
RETORNO(ex_importa_retorno_cobranca_bradesco, U_ImportaRetornoCobrancaBradesco)
